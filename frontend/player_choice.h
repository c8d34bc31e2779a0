#pragma once
// Whether the web player may start. Its browser (Chromium in Qt WebEngine)
// refuses to run as root inside its sandbox and would end the program, so as
// root it starts only when the user chose to run it unsandboxed.
namespace pelgrave {

enum class PlayerChoice { On, OnUnsandboxed, NotBuilt, Missing, Disabled, Root };

struct PlayerConditions {
    bool built = true;     // this build has Qt WebEngine
    bool installed = true; // the player's files were found
    bool disabled = false; // turned off for this run ($PELGRAVE_NO_PLAYER)
    bool runningAsRoot = false;
    bool unsandboxedChosen = false; // setting or command-line option
};

PlayerChoice ChoosePlayer(const PlayerConditions& c);
inline bool PlayerMayRun(PlayerChoice c) { return c == PlayerChoice::On || c == PlayerChoice::OnUnsandboxed; }
// The language key of the one-line notice why the player is off; null while
// it may run.
const char* PlayerOffTextKey(PlayerChoice c);
// The conditions of this process.
PlayerConditions CurrentPlayerConditions(bool installed, bool unsandboxedChosen);

} // namespace pelgrave
