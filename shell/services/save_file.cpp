/*
 * Validates the two things a save request carries: the proposed file name and the content as
 * base64 text. The two functions share no state and depend on no order of calls. Both refuse bad
 * input with an Error rather than repair it, so a caller gets back either exactly what was sent or
 * the reason for the refusal in French.
 */
#include "save_file.hpp"

#include <array>

namespace crawlwatch {

Result<std::string> suggested_file_name(std::string_view name) {
  if (name.empty()) return Error{"nom de fichier absent"};
  if (name.size() > kMaxSuggestedName) return Error{"nom de fichier trop long"};
  if (name == "." || name == "..") return Error{"nom de fichier invalide"};
  // Read as unsigned char, the UTF-8 bytes of "é" stay above 0x7f and pass; as negative signed
  // values they would fall below 0x20 and be refused as control characters.
  for (unsigned char c : name) {
    // A folder part would let the page steer where the dialog opens.
    if (c == '/' || c == '\\') return Error{"le nom de fichier ne peut pas contenir de dossier"};
    if (c < 0x20 || c == 0x7f) return Error{"nom de fichier invalide"};
  }
  return std::string(name);
}

Result<std::vector<unsigned char>> decode_base64(std::string_view text) {
  static const std::array<int, 256> kValue = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return v;
  }();
  if (text.size() % 4 != 0) return Error{"contenu mal encodé"};
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    for (size_t k = 0; k < 4; ++k) {
      const unsigned char c = static_cast<unsigned char>(text[i + k]);
      // Padding counts only in the final places of the last group. "TQ==" has padding 2, so places
      // 2 and 3 read as 0 and the single byte "M" comes out. A "=" anywhere else finds -1 in the
      // table and is refused.
      if (c == '=' && last && k >= 4 - padding) {
        v[k] = 0;
        continue;
      }
      v[k] = kValue[c];
      if (v[k] < 0) return Error{"contenu mal encodé"};
    }
    const unsigned long group = (static_cast<unsigned long>(v[0]) << 18) | (static_cast<unsigned long>(v[1]) << 12) |
                                (static_cast<unsigned long>(v[2]) << 6) | static_cast<unsigned long>(v[3]);
    out.push_back(static_cast<unsigned char>(group >> 16));
    if (!(last && padding == 2)) out.push_back(static_cast<unsigned char>((group >> 8) & 0xff));
    if (!(last && padding >= 1)) out.push_back(static_cast<unsigned char>(group & 0xff));
  }
  return out;
}

}  // namespace crawlwatch
