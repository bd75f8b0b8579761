/*
 * Creates the five services first and then m_platform from them, which relies on the header
 * declaring m_platform last.
 */
#include "platform/systemplatform.h"

#include "platform/processlauncher.h"
#include "platform/qtclipboard.h"
#include "platform/qtdialogs.h"
#include "platform/qtprinters.h"
#include "platform/systemregistry.h"

SystemPlatform::SystemPlatform()
    : m_dialogs(std::make_unique<QtDialogs>()), m_clipboard(std::make_unique<QtClipboard>()),
      m_printers(std::make_unique<QtPrinters>()), m_registry(std::make_unique<SystemRegistry>()),
      m_launcher(std::make_unique<ProcessLauncher>()), m_platform{*m_dialogs, *m_clipboard,
                                                                  *m_printers, *m_registry,
                                                                  *m_launcher}
{}

// Defined here, where the five service classes are complete, because unique_ptr cannot delete
// types that are only forward-declared.
SystemPlatform::~SystemPlatform() = default;
