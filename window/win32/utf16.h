#pragma once

#include <string>
#include <string_view>

// The form and the layout table speak UTF-8; the window API speaks UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
