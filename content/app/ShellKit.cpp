/*
 * Builds the interface nodes that the shell's templates are assembled from. Node and FullNode
 * create the two basic placements, and Label puts text on a Node. RoundedBox makes its own
 * objects, using Band for the straight parts and quarters of one cached disc for the corners.
 * Parents own the layout, so callers keep only the returned component.
 */
#include "content/app/ShellKit.h"

#include <memory>

#include "content/art/PaintCache.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::app {

using engine::Vector2;
using engine::ui::RectTransform;

RectTransform* Node(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size) {
  auto* obj = engine::GameObject::Create(std::move(name), parent);
  // Anchors and pivot stay at their defaults, which is what makes pos an offset between centres.
  auto* rt = obj->AddComponent<RectTransform>();
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

RectTransform* FullNode(std::string name, engine::Transform* parent) {
  // The parent may be null, as it is for the roots of templates.
  auto* obj = engine::GameObject::Create(std::move(name), parent);
  auto* rt = obj->AddComponent<RectTransform>();
  rt->StretchToParent();
  return rt;
}

namespace {
// A band stretched between anchors, inset by offsets.
void Band(engine::Transform* parent, const char* name, Vector2 aMin, Vector2 aMax, Vector2 oMin, Vector2 oMax,
          engine::Color fill) {
  auto* obj = engine::GameObject::Create(name, parent);
  auto* rt = obj->AddComponent<RectTransform>();
  rt->setAnchors(aMin, aMax);
  rt->setOffsetMin(oMin);
  rt->setOffsetMax(oMax);
  auto* image = obj->AddComponent<engine::ui::Image>();
  image->setColor(fill);
  image->raycastTarget = false;
}
}  // namespace

engine::ui::Image* RoundedBox(std::string name, engine::Transform* parent, Vector2 anchor, Vector2 size,
                              engine::Color fill, float radius) {
  auto* obj = engine::GameObject::Create(std::move(name), parent);
  auto* rt = obj->AddComponent<RectTransform>();
  rt->setAnchors(anchor, anchor);
  rt->setSizeDelta(size);
  auto* box = obj->AddComponent<engine::ui::Image>();
  // The fill sits on the children alone; colouring this image would paint a square-cornered
  // rectangle behind them.
  box->setColor(engine::Color::clear());
  auto* t = obj->transform();
  float r = radius;
  // The bands and corners meet without overlapping, so a translucent fill keeps one even shade.
  // For a 600 x 96 box of radius 24, Middle covers 552 x 96, each side band 24 x 48 and each
  // corner 24 x 24.
  Band(t, "Middle", {0, 0}, {1, 1}, {r, 0}, {-r, 0}, fill);
  Band(t, "Left", {0, 0}, {0, 1}, {0, r}, {r, -r}, fill);
  Band(t, "Right", {1, 0}, {1, 1}, {-r, r}, {0, -r}, fill);

  int px = static_cast<int>(r * 2);
  // The disc is white and its key leaves the fill out, so boxes of equal radius share it whatever
  // their colour.
  const auto& texture = art::PaintCache::Get().Texture(art::ArtKey("disc").Add(px).Add(r), [&] {
    engine::PixelCanvas disc(px, px);
    disc.FillCircle({r, r}, r, engine::Color::white());
    return disc;
  });
  struct Corner { const char* name; Vector2 anchor; engine::Rect region; };
  // Regions count y downwards from the top of the picture, while anchors count it upwards: TopLeft
  // pairs anchor y 1 with region y 0.
  const Corner corners[] = {
      {"TopLeft", {0, 1}, {0, 0, r, r}},   {"TopRight", {1, 1}, {r, 0, r, r}},
      {"BottomLeft", {0, 0}, {0, r, r, r}}, {"BottomRight", {1, 0}, {r, r, r, r}},
  };
  for (const auto& c : corners) {
    auto* cornerObj = engine::GameObject::Create(c.name, t);
    auto* crt = cornerObj->AddComponent<RectTransform>();
    crt->setAnchors(c.anchor, c.anchor);
    // With the pivot on the anchor, each quarter lies inside the box, its outer corner on the
    // box's own at position zero.
    crt->setPivot(c.anchor);
    crt->setSizeDelta({r, r});
    crt->setAnchoredPosition({0, 0});
    auto* image = cornerObj->AddComponent<engine::ui::Image>();
    image->sprite = engine::Sprite::Create(texture, c.region);
    image->setColor(fill);
    image->raycastTarget = false;
  }
  return box;
}

engine::ui::Text* Label(std::string name, engine::Transform* parent, std::string_view text, Vector2 pos, Vector2 size,
                        int fontSize, engine::Color color) {
  auto* rt = Node(std::move(name), parent, pos, size);
  auto* label = rt->gameObject()->AddComponent<engine::ui::Text>();
  label->setText(text);
  label->fontSize = fontSize;
  label->setColor(color);
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  // Keeps the text from taking presses meant for what lies under it.
  label->raycastTarget = false;
  return label;
}

}  // namespace content::app
