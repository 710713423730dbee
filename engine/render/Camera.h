// Camera: looks along its transform's forward (+z unrotated) and shows the world either
// orthographically (orthographicSize = half the visible height in world units) or in perspective
// (fieldOfView = vertical angle in degrees). The battle's camera sits at (0, 0, -a) looking at +z.
//
// Points: screen = logical screen pixels, origin bottom-left, z = distance in front of the camera
// along its forward; viewport = the same in 0..1. Cameras draw by ascending depth, each over the
// previous, and the UI draws over every camera.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class CameraClearFlags { SolidColor, Nothing };

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  // The enabled camera tagged "MainCamera" (the first one made), else the first enabled camera; or null.
  static Camera* main();
  static Camera* current() { return main(); }

  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor = Color::FromBytes(49, 77, 121);
  uint32_t cullingMask = 0xFFFFFFFFu;  // layers this camera draws

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // The ray from the camera through a screen point (from the near plane).
  Ray ScreenPointToRay(Vector3 screen) const;

  // A world point in the camera's own axes (x right, y up, z forward).
  Vector3 WorldToCameraSpace(Vector3 world) const;
  Vector3 CameraToWorldSpace(Vector3 view) const;
};

}  // namespace engine
