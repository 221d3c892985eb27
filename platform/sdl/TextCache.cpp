#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "platform/core/Log.h"

namespace eng {

namespace {
// The font the game ships with, in its own font folder.
constexpr const char* kGameFontFile = "Comfortaa-Bold.ttf";
// Bold and rounded first; the fallback is a plain bold sans that Debian installs almost always.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
// Frames a text may go undrawn before its texture is dropped.
constexpr std::uint32_t kKeepFrames = 180;
// A text whose size changed within this many frames is taken as moving.
constexpr std::uint32_t kSettleFrames = 6;
// The fixed sizes of moving texts: from 8 px up in steps of a quarter octave, so a scaled texture is
// never drawn at less than 84 % of its size.
constexpr int kFixedSizeStart = 8;
constexpr float kFixedSizeStep = 1.1892f;

std::uint64_t KeyOf(std::string_view text, int size) {
    return std::hash<std::string_view>{}(text) ^ (static_cast<std::uint64_t>(size) * 0x9E3779B97F4A7C15ull);
}
}  // namespace

std::string TextCache::FindFontFile(const std::string& gameFontFolder) {
    std::error_code error;
    if (!gameFontFolder.empty()) {
        auto own = std::filesystem::path(gameFontFolder) / kGameFontFile;
        if (std::filesystem::exists(own, error)) return own.string();
    }
    for (const char* path : kFontFiles)
        if (std::filesystem::exists(path, error)) return path;
    return {};
}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries) glDeleteTextures(1, &entry.texture.texture);
    for (auto& [size, font] : fonts) TTF_CloseFont(font);
    if (TTF_WasInit()) TTF_Quit();
}

bool TextCache::Open(const std::string& gameFontFolder) {
    fontFile = FindFontFile(gameFontFolder);
    if (fontFile.empty()) {
        Log::Warning("render", "no UI font found: install the Debian package fonts-comfortaa");
        return false;
    }
    if (TTF_Init() != 0) {
        Log::Warning("render", std::string("SDL2_ttf did not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

TTF_Font* TextCache::FontOfSize(int size) {
    auto found = fonts.find(size);
    if (found != fonts.end()) return found->second;
    TTF_Font* font = fontFile.empty() ? nullptr : TTF_OpenFont(fontFile.c_str(), size);
    if (!font && !warned) {
        warned = true;
        Log::Warning("render", "cannot open the UI font " + fontFile + ": " + TTF_GetError());
    }
    fonts.emplace(size, font);
    return font;
}

TextTexture TextCache::Find(std::string_view text, int size, std::uint64_t key) {
    auto range = entries.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.size == size && it->second.text == text) {
            it->second.lastUsed = frame;
            return it->second.texture;
        }
    }
    return {};
}

TextTexture TextCache::Get(std::string_view text, float pixelSize) {
    if (text.empty()) return {};
    int size = std::max(1, static_cast<int>(std::lround(pixelSize)));
    std::uint64_t key = KeyOf(text, size);
    if (TextTexture found = Find(text, size, key); found.texture || found.width < 0) return found;

    // A size seen changing within the last few frames is in motion: take the next fixed size up.
    Motion& m = motion[std::hash<std::string_view>{}(text)];
    bool moving = m.size != 0 && (m.size != size || frame - m.changedAt < kSettleFrames);
    if (m.size != size) m.changedAt = frame;
    m.size = size;
    if (moving) {
        int fixed = kFixedSizeStart;
        while (fixed < size)
            fixed = std::max(fixed + 1, static_cast<int>(std::lround(fixed * kFixedSizeStep)));
        std::uint64_t fixedKey = KeyOf(text, fixed);
        TextTexture t = Find(text, fixed, fixedKey);
        if (!t.texture) t = Render(text, fixed, fixedKey);
        t.scale = pixelSize / static_cast<float>(fixed);
        return t;
    }
    return Render(text, size, key);
}

TextTexture TextCache::Render(std::string_view text, int size, std::uint64_t key) {
    Entry entry;
    entry.text.assign(text);
    entry.size = size;
    entry.lastUsed = frame;
    if (TTF_Font* font = FontOfSize(size)) {
        // Rendered white; the UI shader tints it with the text's colour.
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(font, entry.text.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
        if (rgba) {
            glGenTextures(1, &entry.texture.texture);
            glBindTexture(GL_TEXTURE_2D, entry.texture.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba->pixels);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            entry.texture.width = rgba->w;
            entry.texture.height = rgba->h;
            ++renders;
        }
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(rendered);
    }
    // Failures are kept too (marked by a negative width), so a bad string is not retried every frame.
    if (!entry.texture.texture) entry.texture.width = -1;
    TextTexture result = entry.texture;
    entries.emplace(key, std::move(entry));
    return result;
}

void TextCache::EndFrame() {
    ++frame;
    if (frame % 60 != 0) return;
    for (auto it = motion.begin(); it != motion.end();)
        it = frame - it->second.changedAt > kKeepFrames ? motion.erase(it) : std::next(it);
    for (auto it = entries.begin(); it != entries.end();) {
        if (frame - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.texture.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
