/*
 * Turns this process's conditions into one player choice, and each choice into the key of its
 * notice. ChoosePlayer tests in a fixed order, so the first failing condition names the reason:
 * not built, then disabled, then missing, then root. For example, root with the unsandboxed option
 * gives OnUnsandboxed; root without it gives Root.
 */
#include "frontend/player_choice.h"

#include <QtGlobal>
#include <unistd.h>

namespace pelgrave {

PlayerChoice ChoosePlayer(const PlayerConditions& c) {
    if (!c.built) return PlayerChoice::NotBuilt;
    if (c.disabled) return PlayerChoice::Disabled;
    if (!c.installed) return PlayerChoice::Missing;
    if (!c.runningAsRoot) return PlayerChoice::On;
    return c.unsandboxedChosen ? PlayerChoice::OnUnsandboxed : PlayerChoice::Root;
}

const char* PlayerOffTextKey(PlayerChoice c) {
    switch (c) {
        case PlayerChoice::On:
        case PlayerChoice::OnUnsandboxed: return nullptr;
        case PlayerChoice::NotBuilt: return "IDS_Player_Off_NotBuilt";
        case PlayerChoice::Missing: return "IDS_Player_Off_Missing";
        case PlayerChoice::Disabled: return "IDS_Player_Off_Disabled";
        case PlayerChoice::Root: return "IDS_Player_Off_Root";
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

PlayerConditions CurrentPlayerConditions(bool installed, bool unsandboxedChosen) {
    PlayerConditions c;
#ifndef PELGRAVE_HAVE_PLAYER
    // When the macro is defined, built keeps its default of true.
    c.built = false;
#endif
    c.installed = installed;
    c.disabled = qEnvironmentVariableIsSet("PELGRAVE_NO_PLAYER");
    // An effective user id of 0 counts as root.
    c.runningAsRoot = geteuid() == 0;
    c.unsandboxedChosen = unsandboxedChosen;
    return c;
}

} // namespace pelgrave
