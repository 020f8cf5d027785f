#pragma once
// Builds the login and loading screen of "Authentication": the sign-in panel with its
// choices and forms, the guest warning, the update panel and the loading bar, wired to a
// StartLoading component.
namespace kx {

class AssetDatabase;
class Engine;
class StartLoading;

/// The screen's component (its tunables from "Shell Settings"; defaults when missing).
/// `minLoadTimeOverride` >= 0 replaces the bar's authored shortest time.
StartLoading* BuildLoginScreen(Engine& engine, const AssetDatabase& db, float minLoadTimeOverride = -1);

}  // namespace kx
