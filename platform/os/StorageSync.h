#pragma once
// Where files live on storage that must be written back explicitly, the app's one hook to do so.
// FileReplace calls it after every atomic replacement. Native files are on disk already, so the
// native version does nothing; in the browser the cache directory lives on IndexedDB (IDBFS),
// and each call starts writing the directory back (one write in flight at a time, later calls
// folded into one more), so a reload finds what was replaced before it.
namespace Platform::StorageSync {

void AfterAtomicWrite();

}  // namespace Platform::StorageSync
