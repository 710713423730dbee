/*
 * Turns driver commands into pointer and key input by queueing events on the InputSystem and
 * stepping the engine by fixed frames, so the reply describes input that has already been
 * processed. A press and its release get a frame each, so that game code sees the held state in
 * between. Pointer commands note the scene click count before the press and compare it afterwards,
 * which tells a new click from an older one. Registration hands the handlers to the driver, and
 * they report failure through the reply.
 */
#include "engine/input/DriverCommands.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"

namespace engine {

namespace {

void Frame() { Engine::Current().Step(Time::kFixedStep); }

bool ReadPoint(const Driver::Request& q, std::string_view key, Vector2& out) {
  auto n = q.Numbers(key);
  if (n.size() != 2 || !std::isfinite(n[0]) || !std::isfinite(n[1])) return false;
  out = {static_cast<float>(n[0]), static_cast<float>(n[1])};
  return true;
}

void PointerOutcome(Driver::Reply& r, uint64_t clicksBefore) {
  auto& in = InputSystem::Get();
  // Still readable after the release frame: BeginFrame drops the claim once the button is already
  // up when a frame starts.
  r.Set("uiTook", in.pressClaimed());
  GameObject* clicked = in.lastSceneClick();
  if (clicked && in.sceneClickCount() != clicksBefore) r.Set("sceneClick", clicked->path());
}

void Tap(const Driver::Request& q, Driver::Reply& r) {
  Vector2 p;
  // Either field chooses this form, and a missing one reads as NAN: {x: 5} is an error, not a tap
  // at y 0.
  if (q.Has("x") || q.Has("y")) {
    double x = q.Float("x", NAN), y = q.Float("y", NAN);
    if (!std::isfinite(x) || !std::isfinite(y)) return r.Fail("tap needs numbers x and y");
    p = {static_cast<float>(x), static_cast<float>(y)};
  } else if (!ReadPoint(q, "at", p)) {
    return r.Fail("tap needs x and y (screen pixels, origin bottom-left)");
  }
  auto& in = InputSystem::Get();
  uint64_t before = in.sceneClickCount();
  in.InjectMouseMove(p);
  in.InjectMouseDown(p);
  Frame();
  in.InjectMouseUp(p);
  Frame();
  PointerOutcome(r, before);
}

void Drag(const Driver::Request& q, Driver::Reply& r) {
  Vector2 from, to;
  if (!ReadPoint(q, "from", from) || !ReadPoint(q, "to", to)) return r.Fail("drag needs from [x,y] and to [x,y]");
  long long frames = q.Int("frames", 10);
  if (frames < 1 || frames > 100000) return r.Fail("frames must be between 1 and 100000");
  auto& in = InputSystem::Get();
  uint64_t before = in.sceneClickCount();
  in.InjectMouseMove(from);
  in.InjectMouseDown(from);
  Frame();
  for (long long i = 1; i <= frames; ++i) {
    // With 10 frames the pointer goes to 0.1, 0.2 and so on up to 1.0, so it rests on the end
    // point for a frame before the release. The command steps frames + 2 times, 12 here.
    in.InjectMouseMove(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
    Frame();
  }
  in.InjectMouseUp(to);
  Frame();
  PointerOutcome(r, before);
}

void Key(const Driver::Request& q, Driver::Reply& r) {
  // The fallback is read in any case, so a key field of the wrong type throws even when name is
  // given.
  std::string name = q.String("name", q.String("key"));
  auto key = KeyFromName(name);
  if (!key) return r.Fail("unknown key: " + name);
  auto& in = InputSystem::Get();
  in.InjectKey(*key, true);
  Frame();
  in.InjectKey(*key, false);
  Frame();
  r.Set("key", KeyName(*key));
}

void Click(const Driver::Request& q, Driver::Reply& r) {
  std::string path = q.String("path");
  GameObject* obj = Driver::FindByPath(path);
  if (!obj) return r.Fail("no object at " + path);
  SceneClickResult res = ClickSceneObject(*obj);
  if (res.hit) r.Set("hit", res.hit->path());
  if (!res.clicked) return r.Fail(res.error);
  r.Set("clicked", path);
}

void Screenshot(const Driver::Request& q, Driver::Reply& r) {
  std::string file = q.String("file", q.String("path"));
  if (file.empty()) return r.Fail("screenshot needs a file");
  std::string error;
  if (!WriteScreenshot(file, &error)) return r.Fail(error);
  Renderer& ren = Renderer::Get();
  r.Set("file", file);
  r.Set("width", ren.screenWidth());
  r.Set("height", ren.screenHeight());
}

void FindScreen(GameObject& obj, Driver::Reply& r) {
  if (!obj.GetComponent<Collider2D>() && !obj.GetComponent<WorldRenderer>()) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  // This is the object's own position; ClickSceneObject aims at the collider's centre, which
  // differs when the collider is offset.
  Vector3 s = cam->WorldToScreenPoint(obj.transform()->position());
  r.Set("screen", std::vector<double>{s.x, s.y});
}

}  // namespace

SceneClickResult ClickSceneObject(GameObject& target) {
  SceneClickResult res;
  if (!target.activeInHierarchy()) {
    res.error = target.path() + " is not active";
    return res;
  }
  auto* collider = target.GetComponentInChildren<Collider2D>();
  if (!collider || !collider->isActiveInPhysics()) {
    res.error = target.path() + " has no enabled 2D collider";
    return res;
  }
  Camera* cam = Camera::main();
  if (!cam) {
    res.error = "no camera shows the scene";
    return res;
  }
  Vector3 centre = collider->bounds().center;
  Vector3 s = cam->WorldToScreenPoint(centre);
  Renderer& ren = Renderer::Get();
  // A depth of zero or less is rejected even when x and y lie inside the screen; the edges count
  // as on screen.
  if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > ren.screenWidth() || s.y > ren.screenHeight()) {
    res.error = target.path() + " is off screen";
    return res;
  }
  auto& in = InputSystem::Get();
  Vector2 p{s.x, s.y};
  uint64_t before = in.sceneClickCount();
  in.InjectMouseMove(p);
  in.InjectMouseDown(p);
  Frame();
  bool uiTook = in.pressClaimed();
  // Read between the two frames, because RouteScenePointer forgets the press target on release.
  // The release frame runs handlers that may destroy the object, so the pointer is fetched again
  // through the Ref afterwards.
  res.hit = in.scenePress();
  Ref<GameObject> hit(res.hit);
  in.InjectMouseUp(p);
  Frame();
  res.hit = hit.get();
  if (uiTook) {
    res.error = "the UI took the press at " + std::to_string(static_cast<int>(p.x)) + "," +
                std::to_string(static_cast<int>(p.y));
    return res;
  }
  GameObject* clicked = in.lastSceneClick();
  // The count is needed because lastSceneClick may still hold an earlier click. Relatives are
  // accepted: SceneHandlerAt climbs from the collider to the nearest handler, which may be a
  // parent of the target, and the collider itself may sit on a child.
  bool reached = clicked && in.sceneClickCount() != before &&
                 (clicked == &target || target.transform()->IsChildOf(clicked->transform()) ||
                  clicked->transform()->IsChildOf(target.transform()));
  if (!reached) {
    res.error = res.hit ? target.path() + " is covered by " + res.hit->path()
                        : "nothing at " + target.path() + " takes the click";
    return res;
  }
  res.clicked = true;
  return res;
}

void RegisterInputDriverCommands() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Driver::RegisterCommand("tap", Tap, "presses and releases at a screen point: {x, y}");
  Driver::RegisterCommand("drag", Drag, "presses, moves and releases: {from: [x,y], to: [x,y], frames}");
  Driver::RegisterCommand("key", Key, "presses and releases a key: {name}");
  Driver::RegisterCommand("screenshot", Screenshot, "writes a PNG of the frame: {file}");
  Driver::RegisterCommand("click.scene", Click, "clicks a scene object with a 2D collider: {path}");
  auto names = Driver::CommandNames();
  // RegisterCommand replaces an entry of the same name, so an existing click is left alone;
  // click.scene reaches this handler either way.
  if (std::find(names.begin(), names.end(), "click") == names.end()) {
    Driver::RegisterCommand("click", Click, "clicks a scene object with a 2D collider: {path}");
  }
  Driver::AddFindExtension(FindScreen);
}

}  // namespace engine
