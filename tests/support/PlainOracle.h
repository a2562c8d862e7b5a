#pragma once

#include <charconv>
#include <string>

// A double's shortest round-trip digits (std::to_chars) written out in plain
// decimal form by string work alone ("1e-07" as "0.0000001", "-0" as "0"):
// the oracle of what a window shows of a stored figure.
inline std::string PlainOracle(double d)
{
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string s(buf, written.ptr);
    bool negative = s.front() == '-';
    if (negative)
        s.erase(0, 1);
    const size_t e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits;
    for (const char c : s.substr(0, e))
        if (c != '.')
            digits += c;
    const long before = long(exponent) + 1; // the digits before the point
    std::string out;
    if (before <= 0)
        out = "0." + std::string(size_t(-before), '0') + digits;
    else if (size_t(before) >= digits.size())
        out = digits + std::string(size_t(before) - digits.size(), '0');
    else
        out = digits.substr(0, size_t(before)) + "." + digits.substr(size_t(before));
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    if (out == "0")
        negative = false;
    return (negative ? "-" : "") + out;
}

// A quotient x / y worked out digit by digit with string work alone, rounded
// half away from zero once: to 3 places, or, where that reads 0 for x that is
// not 0, to its first 3 significant digits; written whole in plain form.
// x and y are positive whole numbers of at most 18 digits.
inline std::string QuotientOracle(unsigned long long x, unsigned long long y)
{
    // The digits of x / y after the point, 40 of them, and the whole part.
    std::string fraction;
    unsigned long long rest = x % y;
    for (int i = 0; i < 40; ++i) {
        rest *= 10;
        fraction += char('0' + rest / y);
        rest %= y;
    }
    const unsigned long long whole = x / y;
    const size_t first = fraction.find_first_not_of('0');
    // The place the one rounding keeps: 3, or the third significant digit.
    const size_t keep = whole > 0 || first < 3 || (first == 3 && fraction[3] >= '5') ? 3 : first + 3;
    std::string digits = std::to_string(whole) + fraction.substr(0, keep);
    bool up = fraction[keep] >= '5';
    for (size_t i = digits.size(); up && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
            continue;
        }
        ++digits[i];
        up = false;
    }
    if (up)
        digits.insert(0, "1");
    std::string out = digits.substr(0, digits.size() - keep) + "." + digits.substr(digits.size() - keep);
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out;
}
