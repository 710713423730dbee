/*
 * Builds the UI pieces that screens are put together from: positioned nodes, panels, backdrops,
 * labels, buttons, progress bars and small painted pictures. A widget builder first makes its
 * object through Node or FullNode, then adds its image, text, button or slider component and
 * returns the component a caller is likely to adjust. Artwork is painted in code on a pixel canvas
 * and requested from the shared PaintCache under an ArtKey, so equal requests can share one
 * sprite. A key must therefore hold every input its painter reads, or two different pictures would
 * meet under one entry. The painters capture locals by reference, so they are valid only during
 * the Canvas call itself.
 */
#include "content/scenes/ScreenKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/art/PaintCache.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"

namespace content::scenes {

using engine::Color;
using engine::PixelCanvas;
using engine::Rect;
using engine::Vector2;

namespace {

Color Lighter(Color c, float k) { return Color::Lerp(c, Color::white(), k); }

using art::ArtKey;
using art::PaintCache;

// Longest side, in pixels, at which PanelSprite paints; larger panels keep their proportions and
// are scaled down to it.
constexpr float kMaxTextureSide = 512;

int Px(float v) { return std::max(1, static_cast<int>(std::lround(v))); }

}  // namespace

// Both anchors sit at the parent's centre, so `pos` is an offset from that centre and the size
// delta is the node's real size, whatever the parent measures.
engine::ui::RectTransform* Node(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size) {
  auto* obj = engine::GameObject::Create(std::move(name), parent);
  auto* rt = obj->AddComponent<engine::ui::RectTransform>();
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(pos);
  return rt;
}

engine::ui::RectTransform* FullNode(std::string name, engine::Transform* parent) {
  auto* obj = engine::GameObject::Create(std::move(name), parent);
  auto* rt = obj->AddComponent<engine::ui::RectTransform>();
  rt->StretchToParent();
  return rt;
}

// Returns only the picture; the caller's node supplies the displayed size. A 1080 x 1920 panel
// gets scale 512 / 1920 = 0.267 and is painted at 288 x 512.
std::shared_ptr<engine::Sprite> PanelSprite(Vector2 size, Color fill, float radius, Color rim, float rimWidth) {
  // Large panels are painted at a reduced scale and stretched: textures over 1024 pixels on a side
  // are drawn torn by the software renderer.
  const float scale = std::min(1.0f, kMaxTextureSide / std::max(size.x, size.y));
  // Radius and rim shrink with the canvas, so they regain their requested size when the sprite is
  // stretched over the full panel. A radius of 30 at scale 0.267 is painted as 8.
  radius *= scale;
  rimWidth *= scale;
  int w = Px(size.x * scale), h = Px(size.y * scale);
  if (rimWidth <= 0 || rim.a <= 0) {  // no rim: one key for every rimless panel of the size
    rim = Color::clear();
    rimWidth = 0;
  }
  return PaintCache::Get().Canvas(ArtKey("panel").Add(w).Add(h).Add(fill).Add(radius).Add(rim).Add(rimWidth), [&] {
    PixelCanvas c(w, h);
    const float shadow = std::min(10.0f, h * 0.06f);
    // The face gives up the shadow's height, so the shadow can drop below it and still fit. With h
    // = 100 the shadow offset is 6, the face spans 1 to 93 and the shadow ends at 99.
    Rect face{2, 1, w - 4.0f, h - 2 - shadow};
    c.FillRoundedRect({face.x, face.y + shadow, face.width, face.height}, radius, Color(0, 0, 0, 0.22f));
    c.FillRoundedRect(face, radius,
                      engine::Paint::Linear({0, face.y}, {0, face.yMax()}, Lighter(fill, 0.12f), fill));
    if (rimWidth > 0) {
      // The outline's path is moved in by half the rim width, and its radius reduced to match, so
      // that a stroke centred on the path stays within the face.
      float inset = rimWidth / 2;
      c.StrokeRoundedRect({face.x + inset, face.y + inset, face.width - rimWidth, face.height - rimWidth},
                          std::max(1.0f, radius - inset), rimWidth, rim);
    }
    return c;
  });
}

engine::ui::Image* RoundedPanel(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size, Color fill,
                                float radius, Color rim, float rimWidth) {
  auto* rt = Node(std::move(name), parent, pos, size);
  auto* img = rt->gameObject()->AddComponent<engine::ui::Image>();
  img->sprite = PanelSprite(size, fill, radius, rim, rimWidth);
  return img;
}

// Equal colours need no texture, only a tinted image. Otherwise one narrow strip per colour pair
// serves every backdrop size, since the gradient changes only from top to bottom and the image is
// stretched.
engine::ui::Image* Backdrop(std::string name, engine::Transform* parent, Color top, Color bottom) {
  auto* rt = FullNode(std::move(name), parent);
  auto* img = rt->gameObject()->AddComponent<engine::ui::Image>();
  if (top == bottom) {
    img->setColor(top);
    return img;
  }
  img->sprite = PaintCache::Get().Canvas(ArtKey("gradient").Add(top).Add(bottom), [&] {
    PixelCanvas c(8, 256);
    c.FillRect({0, 0, 8, 256}, engine::Paint::Linear({0, 0}, {0, 256}, top, bottom));
    return c;
  });
  return img;
}

engine::ui::Text* Label(std::string name, engine::Transform* parent, std::string_view text, Vector2 pos, Vector2 size,
                        int fontSize, Color color, engine::ui::TextAnchor anchor, bool bold) {
  auto* rt = Node(std::move(name), parent, pos, size);
  auto* label = rt->gameObject()->AddComponent<engine::ui::Text>();
  label->setText(text);
  label->fontSize = fontSize;
  label->setColor(color);
  label->alignment = anchor;
  label->fontStyle = bold ? engine::ui::FontStyle::Bold : engine::ui::FontStyle::Normal;
  // Text lets pointer hits through, so a caption lying over a button does not take the click meant
  // for it.
  label->raycastTarget = false;
  return label;
}

// The caption is a separate child, not part of the painting, so buttons that differ only in text
// or font size share a sprite. The key omits lipHeight because it follows from h.
engine::ui::Button* PillButton(std::string name, engine::Transform* parent, std::string_view caption, Vector2 pos,
                               Vector2 size, Color face, Color lip, std::function<void()> onClick, int fontSize) {
  auto* rt = Node(std::move(name), parent, pos, size);
  int w = Px(size.x), h = Px(size.y);
  const float lipHeight = std::max(6.0f, h * 0.09f);
  auto* img = rt->gameObject()->AddComponent<engine::ui::Image>();
  img->sprite = PaintCache::Get().Canvas(ArtKey("pill").Add(w).Add(h).Add(face).Add(lip), [&] {
    PixelCanvas c(w, h);
    const float radius = h * 0.42f;
    c.FillRoundedRect({3, lipHeight + 2, w - 6.0f, h - lipHeight - 3}, radius, Color(0, 0, 0, 0.18f));
    // The lip is the same height as the face plus one pixel but starts lower, leaving a band
    // visible beneath. For h = 120 lipHeight is 10.8: the face spans 1 to 107.2 and the lip
    // reaches 118.
    c.FillRoundedRect({2, lipHeight, w - 4.0f, h - lipHeight - 2}, radius, lip);
    Rect top{2, 1, w - 4.0f, h - lipHeight - 3};
    c.FillRoundedRect(top, radius, engine::Paint::Linear({0, top.y}, {0, top.yMax()}, Lighter(face, 0.25f), face));
    // A soft highlight across the upper half of the face.
    c.FillRoundedRect({top.x + radius * 0.5f, top.y + 6, top.width - radius, top.height * 0.32f}, top.height * 0.16f,
                      Color(1, 1, 1, 0.22f));
    return c;
  });
  auto* button = rt->gameObject()->AddComponent<engine::ui::Button>();
  // An empty function is not registered, since invoking an empty std::function throws. Callers may
  // pass none and add a listener to the returned button later.
  if (onClick) button->onClick.AddListener(std::move(onClick));
  if (!caption.empty()) {
    // Shifted by half the lip so the caption is centred on the raised face and not on the whole
    // button.
    auto* label = Label("Text", rt->transform(), caption, {0, lipHeight / 2}, {size.x - 20, size.y - lipHeight},
                        fontSize, Palette::White, engine::ui::TextAnchor::MiddleCenter, true);
    // A caption wider than its box runs past the edges instead of wrapping to a second line.
    label->horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
  }
  return button;
}

// The glyph painter is a plain function pointer so that its address can be part of the key. It
// should always draw the same thing for a given canvas size, because a cached button does not call
// it again. Null leaves the face blank.
engine::ui::Button* RoundButton(std::string name, engine::Transform* parent, Vector2 pos, float diameter, Color face,
                                Color lip, void (*paintGlyph)(PixelCanvas&), std::function<void()> onClick) {
  auto* rt = Node(std::move(name), parent, pos, {diameter, diameter});
  int d = Px(diameter);
  const Vector2 faceCentre = RoundFaceCentre(d);
  auto* img = rt->gameObject()->AddComponent<engine::ui::Image>();
  img->sprite = PaintCache::Get().Canvas(ArtKey("round").Add(d).Add(face).Add(lip).Add(paintGlyph), [&] {
    PixelCanvas c(d, d);
    float r = d / 2.0f - 2;
    c.FillCircle({d / 2.0f, d / 2.0f + 5}, r - 2, lip);
    c.FillCircle(faceCentre, r - 4,
                 engine::Paint::Radial({d * 0.4f, d * 0.35f}, r * 1.3f, Lighter(face, 0.3f), face));
    if (paintGlyph) paintGlyph(c);
    return c;
  });
  auto* button = rt->gameObject()->AddComponent<engine::ui::Button>();
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

// Takes the diameter in canvas pixels. The face sits one pixel above the canvas centre, so a 100
// pixel button gives (50, 49); a glyph placed there lines up with the face.
Vector2 RoundFaceCentre(int diameter) { return {diameter / 2.0f, diameter / 2.0f - 1}; }

// Centres what is visibly drawn and ignores transparent margins. It finds the bounding box of
// pixels with non-zero alpha, the fourth byte of each, so even a very faint pixel widens the box.
void BlitInkCentred(PixelCanvas& target, const PixelCanvas& ink, Vector2 centre) {
  int minX = ink.width(), minY = ink.height(), maxX = -1, maxY = -1;
  const auto& px = ink.pixels();
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      if (px[(static_cast<size_t>(y) * ink.width() + x) * 4 + 3] == 0) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return;  // nothing visible
  // The maxima are inclusive, hence the + 1. Ink in columns 10 to 29 has its centre at 20; for a
  // target centre of 50 the canvas is placed at 30, and the ink covers 40 to 59.
  const float inkX = (minX + maxX + 1) / 2.0f, inkY = (minY + maxY + 1) / 2.0f;
  target.Blit(ink, static_cast<int>(std::lround(centre.x - inkX)), static_cast<int>(std::lround(centre.y - inkY)));
}

engine::ui::Slider* ProgressBar(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size, Color track,
                                Color fill) {
  auto* rt = Node(std::move(name), parent, pos, size);
  int w = Px(size.x), h = Px(size.y);
  auto* trackImage = rt->gameObject()->AddComponent<engine::ui::Image>();
  trackImage->sprite = PaintCache::Get().Canvas(ArtKey("track").Add(w).Add(h).Add(track), [&] {
    PixelCanvas c(w, h);
    c.FillRoundedRect({0, 0, float(w), float(h)}, h / 2.0f, track);
    return c;
  });
  trackImage->raycastTarget = false;

  // The fill's rectangle follows the value and clips a full-length painted bar, so its rounded
  // ends keep their shape at every value.
  auto* fillArea = engine::GameObject::Create("Fill", rt->transform());
  auto* fillRt = fillArea->AddComponent<engine::ui::RectTransform>();
  // Anchored to the left edge at full height with no extra size, the fill starts with zero width,
  // and its width comes from its anchors alone.
  fillRt->setAnchors({0, 0}, {0, 1});
  fillRt->setPivot({0, 0.5f});
  fillRt->setSizeDelta({0, 0});
  fillRt->setAnchoredPosition({0, 0});
  fillArea->AddComponent<engine::ui::RectMask>();
  auto* barObj = engine::GameObject::Create("Bar", fillArea->transform());
  auto* barRt = barObj->AddComponent<engine::ui::RectTransform>();
  barRt->setAnchors({0, 0.5f}, {0, 0.5f});
  barRt->setPivot({0, 0.5f});
  // The bar has the whole track's size and is pinned to the left, so it does not shrink with its
  // parent. On a 300 wide track at 0.4, the mask shows the first 120 units of a 300 wide bar.
  barRt->setSizeDelta(size);
  barRt->setAnchoredPosition({0, 0});
  auto* fillImage = barObj->AddComponent<engine::ui::Image>();
  fillImage->sprite = PaintCache::Get().Canvas(ArtKey("bar").Add(w).Add(h).Add(fill), [&] {
    PixelCanvas c(w, h);
    float inset = std::max(3.0f, h * 0.14f);
    c.FillRoundedRect({inset, inset, w - 2 * inset, h - 2 * inset}, (h - 2 * inset) / 2,
                      engine::Paint::Linear({0, 0}, {0, float(h)}, Lighter(fill, 0.35f), fill));
    return c;
  });
  fillImage->raycastTarget = false;

  auto* slider = rt->gameObject()->AddComponent<engine::ui::Slider>();
  slider->fillRect = fillRt;
  // Display only: the player cannot drag it, while code can still set the value.
  slider->setInteractable(false);
  slider->SetValueWithoutNotify(0);
  return slider;
}

// Returns a fresh canvas for callers that draw further on it; CellSprite is the cached way.
// Measures are fractions of `size`, so the drawing scales, and the shadow's lowest point is 0.5 +
// 0.04 + 0.44 = 0.98 of it, inside the canvas.
PixelCanvas PaintCell(int size, Color body) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  Vector2 centre{s / 2, s / 2};
  c.FillCircle({centre.x, centre.y + s * 0.04f}, s * 0.44f, Color(0, 0, 0, 0.18f));
  c.FillCircle(centre, s * 0.42f, engine::Paint::Radial({s * 0.38f, s * 0.34f}, s * 0.6f, Lighter(body, 0.45f), body));
  c.StrokeCircle(centre, s * 0.42f, s * 0.035f, Color::Lerp(body, Color::black(), 0.3f));
  // Nucleus and a shine: a friendly living cell.
  c.FillCircle({s * 0.56f, s * 0.56f}, s * 0.13f, Color::Lerp(body, Color::black(), 0.25f));
  c.FillCircle({s * 0.36f, s * 0.32f}, s * 0.08f, Color(1, 1, 1, 0.55f));
  return c;
}

PixelCanvas PaintVirus(int size, Color body) {
  PixelCanvas c(size, size);
  float s = static_cast<float>(size);
  Vector2 centre{s / 2, s / 2};
  Color dark = Color::Lerp(body, Color::black(), 0.35f);
  // Spikes with knobs all round: the virus reads as spiky, the cell as smooth.
  for (int i = 0; i < 10; ++i) {
    float a = i * 2 * engine::kPi / 10;
    Vector2 dir{std::cos(a), std::sin(a)};
    Vector2 inner = centre + dir * (s * 0.28f);
    // Knob centres at 0.43 plus a knob radius of 0.05 reach 0.48 of the size from the centre, just
    // inside the canvas edge.
    Vector2 outer = centre + dir * (s * 0.43f);
    c.DrawLine(inner, outer, s * 0.05f, dark);
    c.FillCircle(outer, s * 0.05f, dark);
  }
  // Painted after the spikes so that the body, radius 0.32, covers their inner ends, which start
  // at 0.28.
  c.FillCircle(centre, s * 0.32f, engine::Paint::Radial({s * 0.42f, s * 0.38f}, s * 0.45f, Lighter(body, 0.4f), body));
  c.FillCircle({s * 0.42f, s * 0.46f}, s * 0.05f, Color::white());
  c.FillCircle({s * 0.58f, s * 0.46f}, s * 0.05f, Color::white());
  c.FillCircle({s * 0.43f, s * 0.47f}, s * 0.025f, dark);
  c.FillCircle({s * 0.59f, s * 0.47f}, s * 0.025f, dark);
  return c;
}

std::shared_ptr<engine::Sprite> CellSprite(int size, Color body) {
  return PaintCache::Get().Canvas(ArtKey("cell").Add(size).Add(body), [&] { return PaintCell(size, body); });
}

std::shared_ptr<engine::Sprite> VirusSprite(int size, Color body) {
  return PaintCache::Get().Canvas(ArtKey("virus").Add(size).Add(body), [&] { return PaintVirus(size, body); });
}

// The node takes the sprite's own size, so the picture shows unscaled. The sprite must not be
// null, and its rectangle is read before the pointer is moved into the image.
engine::ui::Image* Picture(std::string name, engine::Transform* parent, std::shared_ptr<engine::Sprite> sprite,
                           Vector2 pos) {
  const Rect r = sprite->rect();
  auto* rt = Node(std::move(name), parent, pos, {r.width, r.height});
  auto* img = rt->gameObject()->AddComponent<engine::ui::Image>();
  img->sprite = std::move(sprite);
  img->raycastTarget = false;
  return img;
}

// Nothing varies here, so the name alone is a sufficient key. The inner disc leaves a white ring
// 30 - 25 = 5 pixels wide.
std::shared_ptr<engine::Sprite> BadgeSprite() {
  return art::PaintCache::Get().Canvas(art::ArtKey("badge"), [] {
    engine::PixelCanvas c(64, 64);
    c.FillCircle({32, 32}, 30, Palette::White);
    c.FillCircle({32, 32}, 25, Palette::Danger);
    return c;
  });
}

}  // namespace content::scenes
