#pragma once
// Fixed identifiers of the game's remote services.
namespace bexmoor {

struct StaticConfigs {
    static constexpr const char* SERVER_CONFIG_PROJECT_IDENT = "Bexmoor";
    static constexpr const char* SERVER_MAIN_CONFIG_IDENT = "Bexmoor";
    static constexpr const char* SERVER_SKINS_CONFIG_IDENT = "skins";
    static constexpr const char* SERVER_CHESTS_CONFIG_IDENT = "chests";
    static constexpr const char* SERVER_PERIODIC_GIFT_CONFIG_IDENT = "periodicGift";
    // The levels configuration's ident (no named constant of its own in the service's table).
    static constexpr const char* SERVER_LEVELS_CONFIG_IDENT = "Levels";
    static constexpr const char* StatProjectId = "Kavu_bexmoor";
    static constexpr const char* TesselProjectId = "Kavu_bexmoor";
};

}  // namespace bexmoor
