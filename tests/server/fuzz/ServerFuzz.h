// The server's request reading under hostile input: requests handed to ApiHandler::Handle over a
// fresh in-memory store, as the HTTPS front hands them. An input holds requests separated by lines
// "%%"; each is a head line "METHOD TARGET" (with " sign" at the end: the body is signed first, as
// the game signs it, so that the fuzzer gets past the signature to what follows) and the body.
// Every reply must be a JSON object with the status in "error" and a "reason" when refused; no
// request may fail inside (500), crash or grow without bound. Every record the schema check
// accepts must read again, written out, as the same record.
#pragma once

#include <string_view>

namespace serverfuzz {

void CheckRequests(std::string_view input);

inline constexpr int kMaxRequests = 8;

}  // namespace serverfuzz
