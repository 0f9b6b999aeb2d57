#pragma once

#include "core/service/ShipBody.h"

// How far the ship of one deliverable has come. A ship whose save, tag or record failed is
// finished by the next ship of that deliverable, which starts at the step that failed: the
// release is saved, tagged and recorded once each, never twice.
struct PendingShip {
    // What the record sends; `commit` once the save is done, `tag` once the tag is created.
    ShipBody body;
    bool saved = false;
    bool tagPushed = false;
    bool recorded = false;
    // A ship is working on it now: a second one would repeat its steps.
    bool running = false;
};
