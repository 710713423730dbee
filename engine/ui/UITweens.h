// Fades and colour tweens of UI graphics (Image, Text) on the tween module. The tween dies with the
// graphic; Tweens::Kill(graphic) stops it.
//
//   ui::DOFade(panelImage, 0, 0.3f).OnComplete([=] { panel->SetActive(false); });
#pragma once

#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Animates the alpha alone, so a colour tween can run beside it.
inline Tweener DOFade(Graphic* graphic, float alpha, float duration) { return Tweens::Fade(graphic, alpha, duration); }
inline Tweener DOColor(Graphic* graphic, Color to, float duration) { return Tweens::ColorTo(graphic, to, duration); }

}  // namespace engine::ui
