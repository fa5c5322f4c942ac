// Small text helpers of the simulator: XML escaping, money in the answer form, times in the service's forms.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// Text content or attribute value with &, <, > and quotes escaped.
std::string Esc(std::string_view s);

// <name>escaped value</name>
std::string Tag(std::string_view name, std::string_view value);

// "1.234,56" / "1234,56" / "1234.56" -> cents; nullopt when it is not a number.
std::optional<std::int64_t> ParseMoney(std::string_view s);
// cents -> "1234,56" (the answer schemas' pattern [0-9]{1,14}[,][0-9]{2}).
std::string FormatMoney(std::int64_t cents);

using Clock = std::chrono::system_clock;
// 2026-12-13T10:11:12.1234567-03:00: Brasília time with seven fractional digits.
std::string DhProcess(Clock::time_point t);
// AAAAMMDDHHMMSS in Brasília time.
std::string CompactTime(Clock::time_point t);
// YYMM of Brasília time (the fourth group of a receipt).
std::string YyMm(Clock::time_point t);
// YYYYMMDD of Brasília time.
std::string YyyyMmDd(Clock::time_point t);

std::string ToLower(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);
std::string Digits(std::string_view s);

// Upper-case hex of a SHA-256 of the bytes, and its base64 form.
std::string Sha256Base64(std::string_view bytes);
std::string RandomHex(int bytes);

}  // namespace sim
