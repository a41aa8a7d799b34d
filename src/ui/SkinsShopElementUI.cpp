/*
 * Drives one shop tile: a tap is passed to the shop's handler, and UpdateUI picks the picture, the
 * frame colour and whether the tile can be tapped. Show must run before UpdateUI, since it stores
 * the skin id and the configuration that the icon lookup uses. An owned skin starts with the
 * default icon while a coroutine waits for the real one, and a version number decides whether that
 * result still counts.
 */
#include "ui/SkinsShopElementUI.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "progress/ConfigRecords.h"
#include "progress/RemoteConfigsService.h"
#include "ui/UiSprites.h"

namespace bexmoor {

void SkinsShopElementUI::Show(const std::string& skinId, RemoteConfigsService& remoteConfigsService,
                              SelectHandler onSkinSelectHandler) {
    _skinId = skinId;
    _remoteConfigsService = &remoteConfigsService;
    if (auto* b = button.Get())
        b->OnClick.AddListener(WhileAlive(this, [onSkinSelectHandler](SkinsShopElementUI& tile) {
            if (onSkinSelectHandler) onSkinSelectHandler(tile);
        }));
    BaseUI::Show();
}

void SkinsShopElementUI::Hide() {
    if (auto* b = button.Get()) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

void SkinsShopElementUI::UpdateUI(bool locked, bool selected, bool closed) {
    // Raised before any early return, so a change to locked or closed also cancels older loads.
    // After two quick calls the loads carry 1 and 2; the first finds 2 in `_iconVersion` and
    // leaves the image alone.
    int version = ++_iconVersion;
    if (auto* b = button.Get()) b->SetInteractable(!locked && !closed);
    if (auto* frame = outlineImage.Get()) frame->Color = selected ? SelectionColor : engine::Color::White();
    engine::Image* image = icon.Get();
    if (!image) return;
    // Tested before `closed`: an unowned gift skin arrives with both flags set and has to show the
    // lock.
    if (locked) {
        image->Sprite = lockedIcon;
        return;
    }
    if (closed) {
        image->Sprite = closedIcon;
        return;
    }
    image->Sprite = defaultIcon;
    RemoteConfigsService* configs = _remoteConfigsService.Get();
    const SkinConfig* skin = configs && configs->SkinCollection ? configs->SkinCollection->GetByID(_skinId) : nullptr;
    if (!skin || skin->IconName.empty()) return;
    auto request = UiSprites::Of(GetEngine()).LoadAsync(skin->IconName);
    ShowLoadedIcon(engine::Ref<SkinsShopElementUI>(this), std::move(request), Token(), version);
}

lumo::Async<> SkinsShopElementUI::ShowLoadedIcon(engine::Ref<SkinsShopElementUI> self,
                                                 std::shared_ptr<SpriteRequest> request,
                                                 engine::CancellationToken token, int version) {
    co_await lumo::LumoTasksUtilitys::WaitWhile(StillLoading(request), token);
    SkinsShopElementUI* tile = self.Get();
    // A load that ended without a sprite leaves the default icon in place.
    if (!tile || tile->_iconVersion != version || !request->Sprite()) co_return;
    if (auto* image = tile->icon.Get()) image->Sprite = request->Sprite();
}

}  // namespace bexmoor
