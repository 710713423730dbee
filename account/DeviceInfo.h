// Facts about this device that the server records carry.
#pragma once

#include <string>

namespace Util {

// A stable identifier of this device: /etc/machine-id, else a random identifier created once and
// kept in the data folder ("device-id"); with neither, one that lasts for this run.
std::string GetDeviceUniqueIdentifier();
// The device model: the machine's product name, else its architecture ("x86_64").
std::string GetDeviceModel();
// The device name: the host name.
std::string GetDeviceName();
// "{model}-{name}-{level}": GetDeviceModel, GetDeviceName and the API level of Util::GetSDKLevel
// (0 off Android), cut to its first 30 characters. Read once and kept.
std::string GetDeviceText();
// The device text rule on given parts (cut to 30 characters, never inside a UTF-8 sequence).
std::string MakeDeviceText(const std::string& model, const std::string& name, int level);
// Forgets the cached values (tests that switch data folders).
void ResetDeviceInfo();

}  // namespace Util
