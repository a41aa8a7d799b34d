/*
 * Fixes the spelling of what goes into a statistics request: bare parameter names, type postfixes,
 * size limits and the names of the endpoint settings. A full parameter name is a key with a
 * postfix appended, so the two groups are kept apart and joined only when an event is written. The
 * texts are compile-time constants, while the environment name, the money postfix and the endpoint
 * URLs are worked out by functions from a platform, a precision or the deployment settings.
 */
#pragma once
// AnalyticsConstants: the statistics server's parameter names, the type postfixes it reads from
// parameter names, the money precisions, the environment names and the endpoints.
//
//   event.AddLongParameter("session_id", id, LongPostfixTypeLimit::ui64);   // "session_id/ui64"
//   AnalyticsConstants::GetEnvironmentByRuntimePlatform(app.Platform());   // "Desktop"
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/Application.h"

namespace engine {
// A forward declaration is enough, because Settings appears below only as a reference in function
// declarations.
class Settings;
}

namespace lumo {

// The number of digits after the point of a money value (six shared instances).
struct MoneyPrecision {
    // MoneyPostfix appends this number to "/m", so a value of 2 gives "/m2".
    int value;
};

// Has static members only, so no instance is needed. The texts are pointers to literals that live
// as long as the program; compare them by content, not by pointer.
struct AnalyticsConstants {
    // ---- parameter names ----
    static constexpr const char* ProjectKey = "project";
    // AnalyticsValidationRules::SpecialParameterNames repeats this name and many of those below as
    // literals. A key renamed here must be renamed there too, or the general adders' check goes on
    // guarding the old name.
    static constexpr const char* EnvironmentKey = "env";
    static constexpr const char* TypeKey = "type";
    static constexpr const char* StatVersionKey = "v";
    static constexpr const char* StatVersionValue = "2";
    static constexpr const char* SiteKey = "site";
    static constexpr const char* UidKey = "uid";
    static constexpr const char* SexKey = "sex";
    static constexpr const char* SolvencyKey = "solvency";
    static constexpr const char* AgeKey = "age";
    static constexpr const char* LevelKey = "level";
    static constexpr const char* PartnerKey = "partner";
    static constexpr const char* RegdateKey = "regdate";
    static constexpr const char* SoftCurrencyKey = "currency_soft";
    static constexpr const char* HardCurrencyKey = "currency_hard";
    static constexpr const char* DateKey = "date";
    static constexpr const char* IpKey = "ip";
    static constexpr const char* EmailKey = "email";
    static constexpr const char* CountKey = "count";
    static constexpr const char* ValueKey = "value";
    static constexpr const char* AmountKey = "amount";
    static constexpr const char* PayKey = "pay";
    static constexpr const char* VisitsKey = "visits";
    static constexpr const char* SubenvironmentKey = "subenv";
    static constexpr const char* SubTypeKey = "subtype";
    // Same text as DictionaryProject16Postfix but a constant of its own, so a change to one does
    // not reach the other.
    static constexpr const char* SubTypePostfix = "/pd16";
    static constexpr const char* DescrKey = "descr";
    static constexpr const char* StackHeadKey = "stack_head";
    static constexpr const char* BuildVersionKey = "version";
    // The postfix constants below already begin with this slash; joining both to a key would give
    // two slashes.
    static constexpr const char* PostfixSeparator = "/";
    // Counted in bytes, since the check compares it with std::string::size(). In UTF-8, 250
    // two-byte letters fill the limit exactly and one more letter makes 502 bytes, which is
    // refused. The error text "500 bytes" is a separate literal in AnalyticsValidationRules.cpp
    // and has to follow a change here.
    static constexpr std::size_t MaxStringLength = 500;
    // Also in bytes: exactly 10000, although the error text says "10kb".
    static constexpr std::size_t MaxLongStringLength = 10000;
    static constexpr std::size_t MaxStringArrayElements = 10;

    // ---- postfixes ----
    static constexpr const char* UnsignedInt8Postfix = "/ui8";
    static constexpr const char* UnsignedInt16Postfix = "/ui16";
    static constexpr const char* UnsignedInt32Postfix = "/ui32";
    static constexpr const char* UnsignedInt64Postfix = "/ui64";
    static constexpr const char* SignedInt8Postfix = "/i8";
    static constexpr const char* SignedInt16Postfix = "/i16";
    static constexpr const char* SignedInt32Postfix = "/i32";
    static constexpr const char* SignedInt64Postfix = "/i64";
    static constexpr const char* BoolPostfix = "/b";
    static constexpr const char* StringPostfix = "/s";
    static constexpr const char* LongStringPostfix = "/longs";
    static constexpr const char* DictionaryProject8Postfix = "/pd8";
    static constexpr const char* DictionaryProject16Postfix = "/pd16";
    // No lookup table in AnalyticsValidationRules.cpp holds this postfix, so no enumerator leads
    // to it there.
    static constexpr const char* SPECIALDictionaryProject32Postfix = "/pd32";
    static constexpr const char* DictionaryType8Postfix = "/td8";
    static constexpr const char* DictionaryType16Postfix = "/td16";
    static constexpr const char* DatePostfix = "/d";
    static constexpr const char* DateTimePostfix = "/datetime";
    static constexpr const char* IPPostfix = "/ip";
    // Array postfixes put "arr" between the slash and the element type: "/ui8" becomes "/arrui8".
    static constexpr const char* ArrayUnsignedInt8Postfix = "/arrui8";
    static constexpr const char* ArrayUnsignedInt16Postfix = "/arrui16";
    static constexpr const char* ArrayUnsignedInt32Postfix = "/arrui32";
    static constexpr const char* ArrayUnsignedInt64Postfix = "/arrui64";
    static constexpr const char* ArraySignedInt8Postfix = "/arri8";
    static constexpr const char* ArraySignedInt16Postfix = "/arri16";
    static constexpr const char* ArraySignedInt32Postfix = "/arri32";
    static constexpr const char* ArraySignedInt64Postfix = "/arri64";
    // AnalyticsValidationRules::StringArrayPostfixName spells this and the next three again
    // without the slash; keep both in step.
    static constexpr const char* ArrayProjectDictionary8Postfix = "/arrpd8";
    static constexpr const char* ArrayProjectDictionary16Postfix = "/arrpd16";
    static constexpr const char* ArrayTypeDictionary8Postfix = "/arrtd8";
    static constexpr const char* ArrayTypeDictionary16Postfix = "/arrtd16";

    // "/m" followed by the precision's digit count ("/m1" ... "/m6").
    static std::string MoneyPostfix(const MoneyPrecision& precision);

    // These are only declared here; being non-constexpr static members, each needs exactly one
    // definition in a source file.
    struct MoneyPrecisions {
        static const MoneyPrecision CountSymbolsAfterDot_1;
        static const MoneyPrecision CountSymbolsAfterDot_2;
        static const MoneyPrecision CountSymbolsAfterDot_3;
        static const MoneyPrecision CountSymbolsAfterDot_4;
        static const MoneyPrecision CountSymbolsAfterDot_5;
        static const MoneyPrecision CountSymbolsAfterDot_6;
    };

    // The numbers are written out so that reordering the list cannot change them. This is not the
    // result type of GetEnvironmentByRuntimePlatform, which returns text and has no name for
    // ExtCanvas or WinMobile.
    enum class BaseEnviromentTypes : std::int32_t {
        Canvas = 0,
        IOS = 1,
        Android = 2,
        Desktop = 3,
        ExtCanvas = 4,
        WinMobile = 5,
        Xsolla = 6
    };

    // The environment name of a platform: desktop players and editors "Desktop", the iOS
    // player "IOS", Android "Android", the web player "Canvas", anything else "Unknown".
    static std::string GetEnvironmentByRuntimePlatform(engine::RuntimePlatform platform);

    // ---- endpoints (deployment settings; a URL without a path gets /event) ----
    static constexpr const char* StatsEventPath = "/event";
    // This and the next constant are names of settings to look up, not URLs.
    static constexpr const char* StatsProductionSetting = "StatisticsUrl";
    static constexpr const char* StatsDevelopmentSetting = "StatisticsDevelopmentUrl";
    // The production statistics endpoint from the settings.
    static std::string StatsSendEndpointProd(const engine::Settings& settings);
    // The development statistics endpoint (falls back to the production setting).
    static std::string StatsSendEndpointDev(const engine::Settings& settings);
};

}  // namespace lumo
