// Util: the game's general helpers — delayed calls, scene refresh, camera size, physics presets,
// number conversions, angles, shared random numbers, files, clipboard, mail, buttons and the stored
// "IsNewShopKing". Util is a namespace that other headers extend with their own share: the dates in
// util/UtilTime.h, the Android queries in util/UtilAndroid.h, the picture downloads in
// util/ImageDownload.h, the signing and MD5 in account/AppSign.h, the device facts in
// account/DeviceInfo.h and the toast-backed OnCopy in app/Show.h.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace Util {

// A value passed where the game takes "any object": nothing, a text, a number or a flag. Its text
// form is what the conversions read: integers in decimal, floating-point numbers in their shortest
// round-trip form ("2.5"), flags as "True"/"False".
class AnyValue {
 public:
  AnyValue() = default;
  AnyValue(std::nullptr_t) {}                                                 // NOLINT
  AnyValue(std::nullopt_t) {}                                                 // NOLINT
  AnyValue(const char* text) { if (text) text_ = text; }                      // NOLINT
  AnyValue(std::string text) : text_(std::move(text)) {}                     // NOLINT
  AnyValue(std::string_view text) : text_(std::string(text)) {}              // NOLINT
  AnyValue(std::optional<std::string> text) : text_(std::move(text)) {}      // NOLINT
  AnyValue(bool flag) : text_(flag ? "True" : "False") {}                    // NOLINT
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  AnyValue(T number) : text_(std::to_string(number)) {}                      // NOLINT
  AnyValue(float number);                                                     // NOLINT
  AnyValue(double number);                                                    // NOLINT

  bool hasValue() const { return text_.has_value(); }
  // The text form, or nothing for no value.
  const std::optional<std::string>& text() const { return text_; }

 private:
  std::optional<std::string> text_;
};

// --- Delays and scenes ---------------------------------------------------------------------------

// A routine that, run by a host behaviour (host->StartRoutine(...)), waits `delaySeconds` of game
// time and then calls `action` once. It dies with its host; nothing is called then.
engine::Routine DelayToInvokeDo(std::function<void()> action, float delaySeconds);
engine::Routine DelayCallback(std::function<void()> action, float delaySeconds);
// Loads the active scene again by its build index.
void Refresh();
// The main camera's orthographic size: `defaultSize` when screen height / screen width (integer
// division) is below 2, else `xSize`. Nothing without a main camera.
void SetCameraSize(float defaultSize, float xSize);

// --- Physics presets -----------------------------------------------------------------------------

// Each sets the engine's fixed step (Time::fixedDeltaTime, seconds) and one gravity (world units per
// second squared): the 3D one (Physics::gravity, a setting only) or the 2D world's, which bodies with
// a gravity scale above 0 fall by at once. The other gravity stays as it was.
void TimePhysics50();         // step 0.01, 3D (0, -50, 0)
void TimePhysics10();         // step 0.01, 3D (0, -9.81, 0)
void TimePhysicsZero();       // step 0.01, 3D (0, 0, 0)
void TimePhysicsDefault();    // step 0.02, 3D (0, -9.81, 0)
void TimePhysics2DZero();     // step 0.02, 2D (0, 0)
void TimePhysics2DDefault();  // step 0.02, 2D (0, -9.81)

// --- Conversions (the invariant culture) ---------------------------------------------------------

// 0 for an empty text or one that is not a 32-bit integer.
int stringToInt(std::string_view text);
// Every "." is removed before parsing ("1.2.3" gives 123, "2.5" gives 25); 0 when that fails.
float StringToFloat(std::string_view text);
// 0 for no value, an empty text form or one that is not a 32-bit integer.
int ObjectToInt(const AnyValue& value);
// The empty text for no value; else the text form.
std::string objectToString(const AnyValue& value);
// 0 for no value or an empty text form; else the text form as a float. A text form that is not a
// number throws std::invalid_argument (the callers decide).
float ObjectToFloat(const AnyValue& value);
int boolToInt(bool value);
// 0 for no value, an empty text form or one that is not a decimal number.
long double ObjToDecimal(const AnyValue& value);
// Characters of the text form (0 for no value).
int getNumberLength(const AnyValue& number);
// Pixel width of a label for a number: 44 below 2 characters (or no value), else length x 12 + 32.
int getRtLength(const AnyValue& number);
// Direction from point 1 to point 2 in degrees in [0, 360), counter-clockwise from +x. Two equal
// points give 0.
double getAngle(float px1, float py1, float px2, float py2);

// --- Random numbers from the shared generator ----------------------------------------------------

// Uniform in [0, 1).
float RandomValue();
// (max - min) x RandomValue() + min.
float RandomRange(float min, float max);
// Uniform integer in [min, max); min when the range is empty.
int RandomRange(int min, int max);

// --- Files, clipboard, mail ----------------------------------------------------------------------

// Every line of a UTF-8 text file under its 0-based number (line ends "\n", "\r\n" or "\r"); an
// empty map when the file does not exist or cannot be read.
std::map<int, std::string> ReadFile(const std::string& path);
// Puts the text on the system clipboard (an in-process clipboard while the system clipboard is out of reach,
// as in headless runs). False when the system refused it.
bool CopyToClipboard(std::string_view s);
// What CopyToClipboard last put there (read back from the system clipboard when it is in use).
std::string ClipboardText();

// The configuration key of the feedback mail address.
inline constexpr const char* kFeedbackMailConfigKey = "feedback.mail_address";
void DeclareConfiguration();
// "mailto:<address>?subject=<subject>" with the subject percent-encoded as an absolute URI has it.
// Nothing when the address is not a plain mail address (one "@", no white space, control
// characters or URI delimiters), so a setting cannot turn the link into something else.
std::optional<std::string> BuildMailLink(std::string_view address, std::string_view subject);
// Opens the mail composer on the feedback address with the product name as subject. Headless runs
// only log the link. False when the address is unusable or the platform could not open the link.
bool OpenEmail();

// --- Buttons --------------------------------------------------------------------------------------

// For the object and every descendant, depth first: switches its button off, fades its image to
// alpha 0.5 over 1 s of unscaled time and sets its label to white at alpha 0.2. Nothing for null.
void ButtonDisable(engine::GameObject* obj);
// The reverse: button on, image faded to alpha 1 over 1 s of unscaled time, label opaque white.
void ButtonRestore(engine::GameObject* obj);

// --- Stored settings -----------------------------------------------------------------------------

// Stored setting "IsNewShopKing" (default 0).
int IsNewShopKing();
void SetIsNewShopKing(int value);

}  // namespace Util
