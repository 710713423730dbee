/*
 * Registers the shell's templates in two groups, overlays before app.
 */
#include "content/app/AppShell.h"

#include "content/app/ShellKit.h"

namespace content::app {

void RegisterAppShell() {
  RegisterOverlayTemplates();
  RegisterAppTemplates();
}

}  // namespace content::app
