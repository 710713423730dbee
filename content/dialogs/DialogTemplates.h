// The profile dialog's template "Prefab/_Battle/UpdateController", the feedback dialog's
// "_Prefab/AdviseController" and the victory effect's "Prefab/_HELP/VictoryEffects".
#pragma once

namespace content::dialogs {

void RegisterDialogTemplates();

}  // namespace content::dialogs
