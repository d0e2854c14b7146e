#pragma once
// Loads the browser module (browser_engine.h) the first time it is asked for. The module is
// looked for in the program's own folder, then in the folders added here.

#include <QString>

namespace quobix {

class BrowserEngine;

// The engine, loaded on the first call (on the GUI thread); nullptr when the module cannot be
// loaded, and browserLoadError() says why.
BrowserEngine* browserEngine();
QString browserLoadError();

// One more folder to look in, after those before; for programs that do not sit beside the
// module (the test suites).
void addBrowserModuleFolder(const QString& folder);

}  // namespace quobix
