// Small UI builders for the app shell's templates, at the 1080 x 1920 reference resolution.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class Transform;
}
namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace content::app {

// A node with point anchors at the parent's centre, its centre at `pos`.
engine::ui::RectTransform* Node(std::string name, engine::Transform* parent, engine::Vector2 pos,
                                engine::Vector2 size);
// A node stretched over its whole parent.
engine::ui::RectTransform* FullNode(std::string name, engine::Transform* parent);
// A box with rounded corners that keeps them round at any size: a clear image whose children (four
// corner quarters, three plain bands) stretch with it. `anchor` is where its centre sits.
engine::ui::Image* RoundedBox(std::string name, engine::Transform* parent, engine::Vector2 anchor, engine::Vector2 size,
                              engine::Color fill, float radius);
// A centred, wrapping label.
engine::ui::Text* Label(std::string name, engine::Transform* parent, std::string_view text, engine::Vector2 pos,
                        engine::Vector2 size, int fontSize, engine::Color color);

void RegisterOverlayTemplates();
void RegisterAppTemplates();

}  // namespace content::app
