#pragma once

// Asks the operating system to start reading bank files into its cache ahead of the loader,
// so that the disk fetches the files still to come while the loader parses the ones it has:
// on a cold start the reading then overlaps the parsing instead of adding to it.

#include <QString>

namespace quelvo {

// A hint only: nothing of the file is read into this process, and a path that is not a plain
// file (a named pipe, a device, a folder), is too large to load, or does not exist is left
// alone. Does nothing where the system has no such hint.
void read_ahead(const QString& path);

}  // namespace quelvo
