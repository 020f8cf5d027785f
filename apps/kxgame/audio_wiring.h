#pragma once
// The audio and effects managers of the running game: built from data once for the whole run
// (a reloaded scene's copy builds nothing), with the stored volumes applied.
namespace kx {

class AssetDatabase;
class Engine;
class GameObject;
class Preferences;
struct SceneFlowContent;

/// Builds the audio manager ("Main Mixer", "Audio Manager Clips") and the effects manager
/// ("FX Manager Effects") on `root`; what cannot be built is logged and the run goes on
/// without it. `preferences` (may be null: 0 dB) holds the stored volumes.
void BuildAudioAndEffects(GameObject& root, const AssetDatabase& db, Preferences* preferences);
/// Adds them to the persistent managers of "Authentication".
void AddAudioManagers(SceneFlowContent& content, const AssetDatabase& db, Preferences* preferences);
/// Builds them on a persistent object of their own, for runs without the scene flow.
void CreateAudioManagers(Engine& engine, const AssetDatabase& db, Preferences* preferences);

}  // namespace kx
