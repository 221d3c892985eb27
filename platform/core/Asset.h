#pragma once
// Settings assets shared by everything that names them (weapon settings, face sets, materials...),
// read once from content/assets/PATH.json by the content library.

#include <string>

namespace eng {

class ContentLibrary;

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& AssetPath() const { return assetPath; }
    // Runs once after the asset's settings are read.
    virtual void OnLoaded() {}

private:
    friend class ContentLibrary;
    std::string assetPath;
};

}  // namespace eng
