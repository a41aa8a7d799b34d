#pragma once
// TextureSaverUtils: snapshots of render textures and PNG files of textures, written to the
// application's persistent data folder as "SavedScreen<name>.png".
#include <filesystem>
#include <memory>
#include <string>

namespace engine {
class Engine;
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace bexmoor {

class TextureSaverUtils {
public:
    TextureSaverUtils() = delete;

    // A new resolution x resolution texture (8-bit RGBA, no mipmaps, clamped, point-filtered)
    // holding `rTex` at its bottom-left. Throws ArgumentException when `rTex` does not fit.
    static std::shared_ptr<engine::Texture2D> GetRenderTextureSnapshotToTexture2D(const engine::RenderTexture& rTex,
                                                                                  int resolution);
    // Writes `texture2D` as PNG to <persistent data>/SavedScreen<name>.png, replacing the file;
    // returns the path. File-system failures throw IOException.
    static std::filesystem::path SaveTexture(engine::Engine& engine, const engine::Texture2D& texture2D,
                                             const std::string& name);
    // Snapshots `renderTexture` at `resolution` first.
    static std::filesystem::path SaveTexture(engine::Engine& engine, const engine::RenderTexture& renderTexture,
                                             int resolution, const std::string& name);
    // The file SaveTexture writes for `name` under `dataDir`.
    static std::filesystem::path SavedPath(const std::filesystem::path& dataDir, const std::string& name);
};

}  // namespace bexmoor
