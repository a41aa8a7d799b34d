// One set of balance rules: on every edit of the shipped answer, the live-ops editor (what its
// "Check and save" asks), the game's check of a downloaded answer and its check of the cached
// answer at start give the same verdict, and a refusal names the value and why.
#include <functional>

#include <nlohmann/json.hpp>

#include "ProgressFixture.h"
#include "progress/ConfigValidation.h"

namespace {

using progresstest::ProgressTest;
using Record = nlohmann::json;

// Puts the same configuration texts before the three checks. Shipped makes the texts, Answer wraps
// them as the server would, and the two verdict methods each run a game service of their own on
// the result.
class BalanceRulesTest : public ProgressTest {
protected:
    // How many levels the game ships: the shipped answer carries one level record for each.
    int ShippedLevels() { return static_cast<int>(Record::parse(Shipped().at("Levels"))["Levels"].size()); }
    // The shipped configuration texts, with `change` applied to the record `ident`.
    bexmoor::ConfigTexts Shipped(const std::string& ident = "", const std::function<void(Record&)>& change = nullptr) {
        bexmoor::ConfigTexts texts = bexmoor::ReadAnswerTexts(*Platform().GetResources().LoadText("config"));
        // The change works on the parsed record, which is then written back as text. A change that
        // sets the record to null removes it from the set, which is how a case leaves out a whole
        // record.
        if (change) {
            Record record = Record::parse(texts.at(ident));
            change(record);
            if (record.is_null())
                texts.erase(ident);
            else
                texts[ident] = record.dump();
        }
        return texts;
    }
    // Each record's data stays a string inside the JSON answer and is not nested as an object,
    // because that is the form the game parses.
    static std::string Answer(const bexmoor::ConfigTexts& texts) {
        Record data = Record::object();
        for (const auto& [ident, text] : texts)
            data[ident] = {{"ident", ident}, {"projectIdent", "Bexmoor"}, {"data", text}};
        return Record{{"data", data}}.dump();
    }
    // A new service for each check, told how many levels the game ships so that it can refuse a
    // Levels record of another length. The caller destroys it.
    bexmoor::RemoteConfigsService& NewService() {
        auto* service =
            World.Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
        service->SetRequiredLevelCount(ShippedLevels());
        return *service;
    }
    // The game's verdict on a downloaded answer: "" when it is taken, else why not.
    std::string DownloadVerdict(const std::string& answer) {
        auto& service = NewService();
        service.Init(false);
        std::string verdict;
        try {
            service.ParceConfigCollection(answer);
        } catch (const std::exception& e) {
            verdict = e.what();
            // An empty string means the answer was taken, so an exception without a message needs
            // a text of its own.
            if (verdict.empty()) verdict = "refused";
        }
        // The service is removed before the next check creates another one.
        World.Engine().Destroy(&service.GetGameObject());
        World.Step();
        return verdict;
    }
    // Whether the game keeps `answer` as its cache when it starts with it.
    bool CacheKeptAtStart(const std::string& answer) {
        // Has to be written before Init, which is where the cached answer is judged. It also
        // replaces whatever an earlier check left under the key.
        Prefs().SetString(bexmoor::RemoteConfigsService::CONFIG_FROM_PREFS_KEY, answer);
        auto& service = NewService();
        service.Init(false);
        // Init gives no verdict of its own here; a refused cache shows by its key being gone.
        bool kept = Prefs().HasKey(bexmoor::RemoteConfigsService::CONFIG_FROM_PREFS_KEY);
        World.Engine().Destroy(&service.GetGameObject());
        World.Step();
        return kept;
    }
};

TEST_F(BalanceRulesTest, TheGameAndTheEditorGiveTheSameVerdictOnEveryEdit) {
    // One edit and the verdict expected from all three checks. An empty Ident with no Change
    // leaves the shipped texts as they are.
    struct Case {
        const char* Name;
        const char* Ident;
        std::function<void(Record&)> Change;
        const char* Refusal;  // a part of the reason; "" when the edit is playable
    };
    const int levels = ShippedLevels();
    // Kept in a variable of its own because the table stores only a pointer to its characters,
    // which must stay valid until the loop has ended.
    const std::string levelShort = "Levels holds " + std::to_string(levels - 1) + " records but the game ships " +
                                   std::to_string(levels) + " levels";
    // Makes a change that applies to the one skin with the given id. The returned lambda holds
    // copies of id and change, as it is called long after skin has returned.
    auto skin = [](const char* id, const std::function<void(Record&)>& change) {
        return [id, change](Record& r) {
            for (auto& s : r["Skins"])
                if (s["Id"] == id) change(s);
        };
    };
    // Edits on both sides of the rules: some refusals give the full reason with the value, others
    // just the part that matters. 1e39 lies beyond a float's range of about 3.4e38, so its reason
    // reports inf. Equal chest limits are refused because the upper one is excluded, which leaves
    // nothing to draw.
    const Case cases[] = {
        {"the shipped answer", "", nullptr, ""},
        {"a faster tank", "Bexmoor", [](Record& r) { r["TankSpeed"] = 14; }, ""},
        {"no slow motion time", "Bexmoor", [](Record& r) { r["SlowMoDuration"] = 0; }, ""},
        {"slow motion switched at once", "Bexmoor", [](Record& r) { r["SlowMoSwitchDuration"] = 0; }, ""},
        {"slow motion off with its scale 0", "Bexmoor",
         [](Record& r) {
             // The scale 0 is accepted only because slow motion is off; a later case keeps it on
             // and is refused for the same value.
             r["UseSlowMo"] = false;
             r["SlowMoValue"] = 0;
         },
         ""},
        {"a member left out reads as 0", "Bexmoor", [](Record& r) { r.erase("SlowMoSwitchDuration"); }, ""},
        {"slow motion on with its scale 0", "Bexmoor", [](Record& r) { r["SlowMoValue"] = 0; },
         "SlowMoValue must be a finite number above 0 and at most 1 (got 0)"},
        {"a tank at a million m/s", "Bexmoor", [](Record& r) { r["TankSpeed"] = 1e6; },
         "TankSpeed must be a finite number above 0 and at most 20 (got 1000000)"},
        {"a tank that does not move", "Bexmoor", [](Record& r) { r["TankSpeed"] = 0; }, "TankSpeed"},
        {"a speed past a float", "Bexmoor", [](Record& r) { r["TankScrollerMoveSpeed"] = 1e39; },
         "TankScrollerMoveSpeed must be a finite number above 0 and at most 20 (got inf)"},
        {"a speed as text", "Bexmoor", [](Record& r) { r["TankSpeed"] = "8"; }, "Bexmoor: unreadable"},
        {"a misspelt key", "Bexmoor", [](Record& r) { r["TankSpeeed"] = 14; },
         "Bexmoor: TankSpeeed is not a known key (did you mean 'TankSpeed'?)"},
        {"a key in another case is read", "Bexmoor",
         [](Record& r) {
             // The value is copied to the lower-case key before the original is erased, so the
             // record holds it just once.
             r["tankspeed"] = r["TankSpeed"];
             r.erase("TankSpeed");
         },
         ""},
        {"a misspelt skin member", "skins", skin("desert", [](Record& s) { s["Probabilty"] = 3; }),
         "skins: Skins[1].Probabilty is not a known key (did you mean 'Probability'?)"},
        {"a turn rate of 0", "Bexmoor", [](Record& r) { r["TankScrollerRotationSpeed"] = 0; },
         "TankScrollerRotationSpeed"},
        {"an empty chest range", "chests", [](Record& r) { r["MinCoins"] = r["MaxCoins"]; },
         "MaxCoins (excluded) must be above MinCoins"},
        {"a negative chest minimum", "chests", [](Record& r) { r["MinCoins"] = -1; }, "MinCoins must be"},
        {"a chest worth a billion", "chests", [](Record& r) { r["MaxCoins"] = 1000000000; }, "MaxCoins must be"},
        {"a number too big for the game", "skins", skin("desert", [](Record& s) { s["CoinsCost"] = 1e10; }),
         "skins: unreadable"},
        {"a gift without a wait", "periodicGift", [](Record& r) { r["GiftBoxs"][0]["TimePeriodSeconds"] = 0; },
         "GiftBoxs[0].TimePeriodSeconds must be a finite number from 1 to 2592000 (got 0)"},
        {"a gift of negative coins", "periodicGift", [](Record& r) { r["GiftBoxs"][0]["CoinsCount"] = -5; },
         "GiftBoxs[0].CoinsCount"},
        {"a gift skin that does not exist", "periodicGift", [](Record& r) { r["GiftBoxs"][2]["SkinId"] = "gift_gold"; },
         "gift box \"gift_3\" gives the skin \"gift_gold\", which \"skins\" does not hold"},
        {"only the default skin has a weight", "skins",
         [](Record& r) {
             // Every other skin gets the weight 0, so a random draw could give nothing but the
             // default one.
             for (auto& s : r["Skins"]) s["Probability"] = s["Id"] == "default" ? 10 : 0;
         },
         "at least one skin besides \"default\" must be drawable at random"},
        {"only gift skins have a weight", "skins",
         [](Record& r) {
             // The reverse case: the only skins with a weight are those excluded from the random
             // draw, so again none can be drawn.
             for (auto& s : r["Skins"]) s["Probability"] = s["ExcludeFromRandomSkin"].get<bool>() ? 10 : 0;
         },
         "must be drawable at random"},
        {"no default skin", "skins", [](Record& r) { r["Skins"].erase(0); }, "the skin \"default\""},
        {"a skin id twice", "skins", skin("forest", [](Record& s) { s["Id"] = "desert"; }),
         "Skins[2].Id \"desert\" is used twice"},
        {"a level record short", "Levels", [](Record& r) { r["Levels"].erase(r["Levels"].size() - 1); },
         levelShort.c_str()},
        {"no chests record", "chests", [](Record& r) { r = nullptr; }, "chests: missing"},
    };
    bexmoor::ConfigValidationOptions editor;
    // The same count that NewService gives the game; with different counts the Levels case could
    // get different verdicts.
    editor.LevelTemplates = levels;
    for (const Case& c : cases) {
        // Adds the case's name to each failure in the loop, since all cases share the same checks.
        SCOPED_TRACE(c.Name);
        const bexmoor::ConfigTexts texts = Shipped(c.Ident, c.Change);
        const bool playable = std::string(c.Refusal).empty();
        std::string editorProblems;
        // Every problem found is collected, so the expected reason may be any one of them, and a
        // playable edit must yield none at all.
        for (const auto& p : bexmoor::ValidateConfigSet(texts, editor)) editorProblems += p + "\n";
        const std::string answer = Answer(texts);
        const std::string download = DownloadVerdict(answer);
        EXPECT_EQ(editorProblems.empty(), playable) << editorProblems;
        EXPECT_EQ(download.empty(), playable) << download;
        // The check at start answers only yes or no, so it is compared by verdict and not by
        // reason.
        EXPECT_EQ(CacheKeptAtStart(answer), playable);
        if (!playable) {
            // The editor and the download must both contain the expected part, so an edit refused
            // for some other reason fails the test.
            EXPECT_NE(editorProblems.find(c.Refusal), std::string::npos) << editorProblems;
            EXPECT_NE(download.find(c.Refusal), std::string::npos) << download;
        }
    }
}

// Every range comes with its reason, so the operator who typed the value learns what it does.
TEST_F(BalanceRulesTest, ARefusedNumberSaysWhyItsRangeIsWhatItIs) {
    // TankSpeed is above its limit of 20, while the two scroller speeds are within theirs. Exactly
    // one problem is therefore expected, even though the record leaves out its other members.
    auto problems = bexmoor::FindRecordProblems("Bexmoor", R"({"TankSpeed":25,"TankScrollerMoveSpeed":6,
        "TankScrollerRotationSpeed":120})");
    ASSERT_EQ(problems.size(), 1u);
    // The reason must follow directly after the refused value, and the next check looks for what
    // too high a speed does in play.
    EXPECT_NE(problems[0].find("(got 25): metres per second along the route"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("drives through small items"), std::string::npos) << problems[0];
}

}  // namespace
