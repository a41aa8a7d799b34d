// The feature-demonstration scene.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "flow/MetaScreens.h"
#include "flow/SceneBuilders.h"
#include "flow/internal/SceneParts.h"
#include "level/DisplayTank.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"

namespace bexmoor {

// The logic object is created inactive and switched on last, so everything between those two steps
// may fill its fields in any order. The buttons come from a table, while the meta screens and the
// reward dialog come from their own builders.
void BuildBasicFeaturesDemoScene(engine::Scene& scene) {
    // The camera looks over the tank, so it stands low on the screen below the button grid.
    BuildView(scene, {0.f, 6.f, -8.f}, {0.f, 3.04f, 1.55f}, engine::Color::FromHex(0x5B7FA8));
    BuildField(scene);
    BuildDisplayTank(scene, glm::vec3(0.f), 205.f);  // the shop's preview: wears the skin the moment it is equipped
    GameCanvas canvas = BuildGameCanvas(scene, "DemoCanvas");
    UiKit kit(UiSprites::Of(scene.GetEngine()));
    engine::Transform& safe = *canvas.SafeArea;

    // Two columns of buttons in the middle of the screen.
    struct Entry {
        const char* Name;
        const char* Label;
        const char* Sprite;
        // A pointer to the member that receives the button, so one loop can fill ten differently
        // named fields.
        engine::Ref<engine::Button> BasicFeaturesDemoSceneLogic::*Field;
    };
    // A row's position in the table is also its place in the grid: even rows go to the left
    // column, odd rows to the right, so pairs such as +1 key and -1 key sit side by side.
    const Entry entries[] = {
        {"ReplayButton", "Play", "button_green", &BasicFeaturesDemoSceneLogic::_replayButton},
        {"BackButton", "Lobby", "button_grey", &BasicFeaturesDemoSceneLogic::_backButton},
        {"AddKeyButton", "+1 key", "button_blue", &BasicFeaturesDemoSceneLogic::_addKeyButton},
        {"RemoveKeyButton", "-1 key", "button_blue", &BasicFeaturesDemoSceneLogic::_removeKeyButton},
        {"AddCoinButton", "+1 coin", "button_orange", &BasicFeaturesDemoSceneLogic::_addCoinButton},
        {"RemoveCoinButton", "-1 coin", "button_orange", &BasicFeaturesDemoSceneLogic::_removeCoinButton},
        {"OpenChestsButton", "Chests", "button_green", &BasicFeaturesDemoSceneLogic::_openChestsUIButton},
        {"SkinsShopButton", "Skins", "button_green", &BasicFeaturesDemoSceneLogic::_skinsShopUIButton},
        {"SettingsButton", "Settings", "button_blue", &BasicFeaturesDemoSceneLogic::_settingsUIButton},
        {"RewardButton", "Reward", "button_orange", &BasicFeaturesDemoSceneLogic::_showRewardMultiplyer},
    };
    engine::GameObject* logicObject = scene.CreateGameObject("BasicFeaturesDemoSceneLogic");
    logicObject->SetActive(false);  // its fields are set before its creation step runs
    auto* logic = logicObject->AddComponent<BasicFeaturesDemoSceneLogic>();
    // The bound is written by hand and must equal the number of table rows: a smaller one leaves
    // buttons out, a larger one reads past the array.
    for (int i = 0; i < 10; ++i) {
        // Integer division gives two buttons the same height. Entry 0 lands at (-240, -400), entry
        // 5 at (240, -60) and entry 9 at (240, 280). With buttons of 440 by 140, the gaps are 40
        // between columns and 30 between rows.
        glm::vec2 at(i % 2 == 0 ? -240.f : 240.f, -400.f + 170.f * float(i / 2));
        UiButton b = kit.MakeButton(safe, entries[i].Name, entries[i].Sprite, entries[i].Label, {440, 140}, at,
                                    {0.5f, 0.5f}, 56.f);
        logic->*(entries[i].Field) = b.Button;
    }
    MetaScreens screens = BuildMetaScreens(safe);
    // The logic's Screens() gathers these six fields into a MetaScreens again whenever it needs
    // one.
    logic->_threeKeysTopUi = screens.Keys;
    logic->_coinsCounterUi = screens.Coins;
    logic->_periodicGiftUi = screens.Gift;
    logic->_openChestsUi = screens.Chests;
    logic->_skinsShopUi = screens.Shop;
    logic->_settingsUi = screens.Settings;
    logic->_rewardMultiplyerUi = BuildRewardMultiplyerUI(safe);
    // Start attaches listeners only to buttons it finds set, so the wiring has to be complete by
    // now.
    logicObject->SetActive(true);
}

}  // namespace bexmoor
