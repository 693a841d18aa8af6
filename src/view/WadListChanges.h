// What follows a change of the current map's WAD list (World Properties'
// wad, its undo and redo): the texture window and one notice of the WADs
// that are not there, as opening the map would give them.
#pragma once

class Map;

// Called after every edit (RedrawViews): when the map's WAD list differs
// from the one last seen for this map, the open texture window gains the new
// list's textures and the WADs not found are named in one box. The first
// call for a map only takes note of its list.
void FollowWadList(const Map& map);
// Forgets the list seen for a map that goes (DestroyMap), so that another
// map made at its address starts afresh.
void ForgetWadList(const Map& map);
