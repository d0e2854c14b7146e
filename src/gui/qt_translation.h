#pragma once
// Qt's own texts (standard buttons, file dialogs, the context menus of text boxes and of the
// browser) in Chinese, as every text of the program is. Qt's translation files come with
// the system's Qt translations package; a copy in "translations" beside the program wins.

class QCoreApplication;

namespace quobix {

// Loads Qt's zh_CN translations into `app` and makes Chinese the default locale. False when
// Qt's base translation was not found: Qt's texts then stay English.
bool installQtTranslation(QCoreApplication& app);

}  // namespace quobix
