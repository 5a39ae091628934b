#include "mesh/ObjMaterialLibrary.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/FileRead.h"

namespace {

// A library of a few thousand materials stays far below this.
constexpr std::uint64_t kMaxLibraryBytes = std::uint64_t(4) << 20;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits off the first word of `text`, leaving the rest in it.
std::string_view NextWord(std::string_view& text)
{
    text = Trim(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsNumber(std::string_view word)
{
    double value = 0.0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// The file name of a map statement: the rest of the line after its options
// ("-s 1 1 1 -clamp on skin.png" gives "skin.png"). An option takes the
// numbers and on/off words after it; -imfchan and -type take one word.
std::string_view MapFileName(std::string_view rest)
{
    for (;;) {
        std::string_view before = Trim(rest);
        std::string_view word = NextWord(rest);
        if (word.size() < 2 || word[0] != '-' || IsNumber(word))
            return before;
        if (word == "-imfchan" || word == "-type") {
            NextWord(rest);
            continue;
        }
        for (;;) {
            std::string_view after = rest;
            std::string_view argument = NextWord(after);
            if (!IsNumber(argument) && argument != "on" && argument != "off")
                break;
            rest = after;
        }
    }
}

}  // namespace

void ReadObjMaterialImages(const std::string& path, std::map<std::string, std::string>& images)
{
    std::vector<std::uint8_t> bytes;
    if (ReadFileBytes(path, bytes, kMaxLibraryBytes) != FileReadStatus::Ok)
        return;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string material;
    bool inMaterial = false;
    while (!text.empty()) {
        const std::size_t lineEnd = std::min(text.find('\n'), text.size());
        std::string_view rest = text.substr(0, lineEnd);
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        const std::string_view keyword = NextWord(rest);
        if (keyword == "newmtl") {
            material = std::string(Trim(rest));
            inMaterial = true;
        } else if (inMaterial && SameLetters(keyword, "map_Kd")) {
            const std::string_view file = MapFileName(rest);
            if (!file.empty())
                images.try_emplace(material, file);
        }
    }
}
