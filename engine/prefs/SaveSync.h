#pragma once
// In a browser the save folder lives in memory and is copied to IndexedDB on request; on
// a desktop the file is already on disk and both calls cost nothing. The store notes each
// write; the frame loop copies once after the frame's writes (one batch), and at once when
// the page is hidden.
namespace td {

void NoteSaveWritten();
// Starts a copy when something was written since the last one; a copy still running
// leaves the new writes for the next call.
void SyncSavesIfWritten();

} // namespace td
