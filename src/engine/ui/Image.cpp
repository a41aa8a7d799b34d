/*
 * Draws a sprite or a plain colour by filling in one draw command per image. Populate starts from
 * the local rectangle, picks nine-slice, proportional fit or plain stretch, and hands the result
 * to SetQuad for placing on screen. An empty rectangle or a fully transparent tint adds no
 * command.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

void Image::SetNativeSize() {
    if (!Sprite) return;
    GetRectTransform().SetSize(Sprite->Size());
}

glm::vec2 Image::PreferredSize() const { return Sprite ? Sprite->Size() : glm::vec2(0.f); }

bool Image::AddContentKey(StateKey& key) const {
    key.Add(GetRectTransform().LocalRect())
        .Add(Sprite.get())
        .Add(Type)
        .Add(PreserveAspect)
        .Add(PixelsPerUnitMultiplier);
    return true;
}

void Image::Populate(const GraphicContext& context, UiDrawList& out) const {
    Rect r = GetRectTransform().LocalRect();
    if (r.Width <= 0.f || r.Height <= 0.f) return;
    UiDrawCommand cmd;
    cmd.Tint = FinalColor(context.Alpha);
    if (cmd.Tint.A <= 0.f) return;
    cmd.Sprite = Sprite;
    bool sliced = Type == ImageType::Sliced && Sprite && !Sprite->Border().IsZero();
    if (sliced) {
        cmd.Kind = UiDrawKind::Sliced;
        SpriteBorder b = Sprite->Border();
        float k = 1.f / std::max(PixelsPerUnitMultiplier, 1e-4f);  // canvas units per texel
        // Borders wider than the rectangle shrink together so the corners still meet.
        float across = (b.Left + b.Right) * k, down = (b.Top + b.Bottom) * k;
        // Borders of 30 and 30 units in a rectangle 40 wide give 40 / 60 = 0.67. The smaller of
        // the two factors scales both axes, so corners keep their proportions.
        float fitX = across > r.Width ? r.Width / across : 1.f;
        float fitY = down > r.Height ? r.Height / down : 1.f;
        cmd.SliceScale = k * std::min(fitX, fitY) * context.PixelScale;
    } else if (PreserveAspect && Sprite && Sprite->Size().x > 0.f && Sprite->Size().y > 0.f) {
        glm::vec2 s = Sprite->Size();
        float scale = std::min(r.Width / s.x, r.Height / s.y);
        glm::vec2 fitted = s * scale;
        // The local rectangle is relative to the pivot, so X = -50 with Width = 200 means a pivot
        // of 0.25. Sharing out the spare space by that fraction keeps the pivot at the same
        // fraction of the fitted sprite.
        glm::vec2 pivot = -glm::vec2(r.X, r.Y) / glm::vec2(r.Width, r.Height);
        glm::vec2 min = r.Min() + (r.Size() - fitted) * pivot;
        r = {min.x, min.y, fitted.x, fitted.y};
    }
    SetQuad(cmd, context, r);
    out.push_back(std::move(cmd));
}

}  // namespace engine
