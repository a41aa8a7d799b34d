/*
 * Turns a render texture into a square texture and writes textures as PNG files in the app's
 * persistent data folder. The render texture overload of SaveTexture takes a snapshot first and
 * hands it to the other overload, which encodes, writes and returns the path. Failures are
 * reported by exceptions.
 */
#include "level/internal/TextureSaverUtils.h"

#include <fstream>

#include "engine/core/Exceptions.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/PlatformServices.h"

namespace bexmoor {

std::shared_ptr<engine::Texture2D> TextureSaverUtils::GetRenderTextureSnapshotToTexture2D(
    const engine::RenderTexture& rTex, int resolution) {
    // Both sides must fit, since the pixels are copied one to one without scaling. A 512 x 256
    // source needs a resolution of at least 512 and then covers only part of the square.
    if (resolution < rTex.Width() || resolution < rTex.Height())
        throw engine::ArgumentException("The snapshot resolution " + std::to_string(resolution) +
                                            " is smaller than the render texture (" + std::to_string(rTex.Width()) +
                                            " x " + std::to_string(rTex.Height()) + ").",
                                        "resolution");
    auto texture = engine::Texture2D::Create(resolution, resolution);
    texture->SetWrap(engine::TextureWrapMode::Clamp);
    texture->SetFilter(engine::FilterMode::Point);
    texture->ReadPixels(rTex, {0, 0, rTex.Width(), rTex.Height()}, 0, 0);
    texture->Apply();
    return texture;
}

// The name is joined on without a separator, so "A" gives SavedScreenA.png.
std::filesystem::path TextureSaverUtils::SavedPath(const std::filesystem::path& dataDir, const std::string& name) {
    return std::filesystem::path(dataDir.string() + "/SavedScreen" + name + ".png");
}

std::filesystem::path TextureSaverUtils::SaveTexture(engine::Engine& engine, const engine::Texture2D& texture2D,
                                                     const std::string& name) {
    const auto path = SavedPath(engine::PlatformServices::Of(engine).App().PersistentDataPath(), name);
    const std::vector<std::uint8_t> png = texture2D.EncodeToPNG();
    // Truncation replaces an earlier file of the same name.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // A failed open skips the write and leaves the stream failed, so this one check reports both
    // cases.
    if (!file) throw engine::IOException("Could not write the texture to '" + path.string() + "'.");
    return path;
}

std::filesystem::path TextureSaverUtils::SaveTexture(engine::Engine& engine, const engine::RenderTexture& renderTexture,
                                                     int resolution, const std::string& name) {
    // A resolution that is too small throws here before any file is opened.
    return SaveTexture(engine, *GetRenderTextureSnapshotToTexture2D(renderTexture, resolution), name);
}

}  // namespace bexmoor
