/*
 * Runs the lobby: binds its buttons, keeps the chests button in step with the player's keys, and
 * refreshes the remote configuration. A refresh raises the input blocker and starts the shake,
 * then both outcomes meet in Settle, which chains rotation, colour and a delay before lowering the
 * blocker. Callbacks may fire after the scene has gone, so they hold a Ref and test it before
 * touching the component.
 */
#include "flow/MainMenuLogic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Color.h"
#include "engine/platform/Console.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "flow/internal/ScenesEnum.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/LeaveQuestionUI.h"

namespace bexmoor {

// Buttons are bound here and nowhere else, so the scene must assign them before this runs. A
// missing button is skipped.
void MainMenuLogic::Awake() {
    BaseSceneLogic::Awake();
    engine::Ref<MainMenuLogic> self(this);
    if (_playButton)
        _playButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->PlayLastLevel();
        });
    if (_refreshConfigsButton)
        _refreshConfigsButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->RefreshConfigs();
        });
    if (_featuresButton)
        _featuresButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->LoadScene(BasicFeaturesDemoSceneName);
        });
    // The lambda copies the method pointer, because bind's parameters are gone by the time a click
    // arrives.
    auto bind = [self](const engine::Ref<engine::Button>& button, void (MainMenuLogic::*action)()) {
        if (button)
            button->OnClick.AddListener([self, action] {
                if (self.IsAlive()) (self.Get()->*action)();
            });
    };
    bind(_skinsButton, &MainMenuLogic::OpenSkinsShop);
    bind(_chestsButton, &MainMenuLogic::OpenChests);
    bind(_settingsButton, &MainMenuLogic::OpenSettings);
}

// Both services are dereferenced unchecked, so they must be set by now. The counters and chests
// button first show the records already in memory, without waiting for the refresh.
void MainMenuLogic::Start() {
    _screens.ShowCounters(*_playerModelService, *_remoteConfigsService);
    ShowChestsButtonWhenOpenable();
    RefreshConfigs();
}

void MainMenuLogic::Update() {
    BaseSceneLogic::Update();
    ShowChestsButtonWhenOpenable();
}

// Called every frame, so it compares first and calls SetActive only on a change.
void MainMenuLogic::ShowChestsButtonWhenOpenable() {
    if (auto* chests = _chestsButton.Get(); chests && _playerModelService) {
        const bool shown = MetaScreens::CanOpenChests(*_playerModelService);
        if (chests->GetGameObject().ActiveSelf() != shown) chests->GetGameObject().SetActive(shown);
    }
}

void MainMenuLogic::OpenSkinsShop() { _screens.OpenSkinsShop(*_playerModelService, *_remoteConfigsService); }

void MainMenuLogic::OpenChests() { _screens.OpenChests(*_playerModelService, *_remoteConfigsService, nullptr); }

void MainMenuLogic::OpenSettings() { _screens.OpenSettings(*_playerModelService); }

// The cancelled flag also makes Settle return early should the task still report an outcome.
void MainMenuLogic::OnDestroy() { _refreshCancellation.Cancel(); }

// Without a blocker, input counts as free.
bool MainMenuLogic::IsInputBlocked() const { return _inputBloker && _inputBloker->ActiveSelf(); }

void MainMenuLogic::RefreshConfigs() {
    if (_inputBloker) _inputBloker->SetActive(true);
    if (_strobber) {
        _strobber->Color = engine::Color::White();
        // Stops the shake of an earlier refresh, so two endless loops don't drive the same
        // transform.
        if (_shake.IsActive()) _shake.Kill();
        // The shake returns the indicator to where it stood when it began; on the lobby's first
        // frame no layout has placed it yet, so place it first.
        engine::UiSystem::Of(GetEngine()).UpdateLayout();
        _shake = engine::Tweens::ShakePosition(_strobber->GetTransform(), 5.f, 20.f, 10, 90.f, false, true)
                     .SetLoops(-1, engine::LoopType::Incremental);
    }
    engine::Ref<MainMenuLogic> self(this);
    lumo::TaskPtr<> update = _remoteConfigsService->UpdateConfigs(_refreshCancellation.Token());
    // The handlers capture the Ref rather than this, since the download can outlast the lobby.
    update->Done([self] { Settle(self, true); });
    update->Fail([self](std::exception_ptr) { Settle(self, false); });
}

// Both outcomes end the same way and differ only in the colour; the error itself has been
// logged by the configuration service.
void MainMenuLogic::Settle(engine::Ref<MainMenuLogic> self, bool succeeded) {
    // A refresh cancelled because the lobby goes has nothing left to show.
    if (!self.IsAlive() || self->_refreshCancellation.IsCancellationRequested()) return;
    MainMenuLogic& menu = *self;
    menu._shake.Complete();
    // Recorded as soon as the answer arrives, whereas _refreshesEnded rises only after the closing
    // animation and delay. To read a refresh's result, wait for the count to change.
    menu._lastRefreshSucceeded = succeeded;
    engine::Ref<engine::Image> strobber = menu._strobber;
    // Shared by the path with an indicator and the one without. The count goes up even if there is
    // no blocker to lower.
    auto unblock = [self] {
        lumo::LumoTasksUtilitys::Delay(UnblockDelayMs)->Done([self] {
            if (!self.IsAlive()) return;
            if (self->_inputBloker) self->_inputBloker->SetActive(false);
            ++self->_refreshesEnded;
        });
    };
    // With no indicator to animate, only the delay remains: input is free after 1 s.
    if (!strobber.IsAlive()) {
        unblock();
        return;
    }
    engine::Color colour = succeeded ? engine::Color::Green() : engine::Color::Red();
    // Each step starts from the previous one's completion: 0.3 s back to the identity rotation, 1
    // s of colour, then the 1 s delay, 2.3 s in all.
    engine::Tweens::Rotate(strobber->GetTransform(), glm::quat(1.f, 0.f, 0.f, 0.f), RotateBackSeconds)
        .OnComplete([strobber, colour, unblock] {
            if (!strobber.IsAlive()) return;
            engine::Tweens::To<engine::Color>(
                [strobber] { return strobber.IsAlive() ? strobber->Color : engine::Color::White(); },
                [strobber](engine::Color c) {
                    if (strobber.IsAlive()) strobber->Color = c;
                },
                colour, ColourSeconds)
                .SetTarget(strobber.Get())
                .OnComplete(unblock);
        });
}

void MainMenuLogic::PlayLastLevel() { LoadScene(SceneName(ScenesEnum::GameLevel)); }

// Ignored during a refresh, and a question already on screen isn't shown again.
void MainMenuLogic::OnBack() {
    if (IsInputBlocked()) return;
    if (LeaveQuestionUI* question = _leaveQuestion.Get(); question && !question->IsShown()) question->Show();
}

}  // namespace bexmoor
