#pragma once

#include "core/PaintingThreads.h"

#include <QString>

// The program's localised texts. Each function asks the installed translation tables
// (context "Globale", source text = the function's name) on every call and falls back
// to its French default, returned exactly as written: leading spaces, carriage
// returns and placeholders ("$$", "$$$") included. Callers replace placeholders.
namespace Globale {

// Menu bar
QString Cons_File();
QString Cons_Add();
QString Cons_Edit();
QString Cons_Duplicate();
QString Cons_Del();
QString Cons_Backup();
QString Cons_Restore();
QString Cons_Export();
QString Cons_Print();
QString Cons_Save();
QString Cons_Quit();
QString Cons_Edition();
QString Cons_Cut();
QString Cons_Copy();
QString Cons_Paste();
QString Cons_SelAll();
QString Cons_Settings();
QString Cons_Windows();
QString Cons_Dock();
QString Cons_Zoom();
QString Cons_FullScreenON();
QString Cons_FullScreenOFF();
QString Cons_Help();
QString Cons_About();
QString Cons_WebSite();
QString Cons_HelpItem();

// Record kinds and record fields
QString Cons_AllData();
QString Cons_Passwords();
QString Cons_CreditCards();
QString Cons_SoftwareLicenses();
QString Cons_SecureNotes();
QString Cons_Designation();
QString Cons_Name();
QString Cons_Pass();
QString Cons_URL();
QString Cons_Remark();
QString Cons_CardNo();
QString Cons_CardCVV();
QString Cons_CardPIN();
QString Cons_LicenseNo();
QString Cons_DataType();
QString Cons_Modified();

// Main window, detail panel and record editor
QString Cons_Search();
QString Cons_Found();
QString Cons_OpenURL();
QString Cons_SelectItem();
QString Cons_AddNew();
QString Cons_EditData();
QString Cons_AddExistAccount();

// Message dialog
QString Cons_Yes();
QString Cons_No();
QString Cons_Cancel();
QString Cons_OK();
QString Cons_DelInfo();
QString Cons_SaveModif();
QString Cons_SaveModifInfo();
QString Cons_ExportData();
QString Cons_ExportDataInfo();
QString Cons_PrintData();
QString Cons_PrintDataInfo();
QString Cons_RestoreOldDB();
QString Cons_RestoreOldDBInfo();
QString Cons_CheckError();
QString Cons_CheckErrorInfo();
// "$$" stands for the path of the kept copy.
QString Cons_DamagedKept();
QString Cons_DamagedKeptInfo();
QString Cons_LoginErrorInfo();
QString Cons_LoginErrorDetail();
QString Cons_LoginErrorQuit();
// Shown by a start of the program while another one has its data folder.
QString Cons_AlreadyRunning();
// Shown by a start that the system refuses the threads its windows need: the user's process
// limit was met, a control group's task limit was, or neither is known to be.
QString Cons_TooFewThreads();
QString Cons_TooFewThreadsTaskLimit();
QString Cons_TooFewThreadsRefused();
// The one of these that says what was met.
QString TooFewThreadsText(PaintingThreads::LimitMet met);
// Shown where the desktop has no program to open a link with.
QString Cons_LinkNotOpened();
QString Cons_LinkNotOpenedInfo();
// Shown before a file dialog whose list of files can't be filled.
QString Cons_FileListRefused();
QString Cons_FileListRefusedInfo();

// Login and first-run windows
QString Cons_Welcome();
QString Cons_Login();
QString Cons_NewPass();
QString Cons_Confirm();
QString Cons_ShowPass();
QString Cons_WelcomeInstall();
QString Cons_InstallInfo();
QString Cons_Next();
QString Cons_Back();
QString Cons_ConditionsOK();
QString Cons_QVLicense();
QString Cons_UserPass();
QString Cons_UserPass2();
QString Cons_NoDBFound();
QString Cons_Copyright();
QString Cons_AllRights();

// Settings window
QString Cons_Options();
QString Cons_DoubleClick();
QString Cons_GoToEdition();
QString Cons_InfoPass();
QString Cons_CopyTAB();
QString Cons_AppQuit();
QString Cons_AppQuit1();
QString Cons_CheckUpdate();
QString Cons_WinDrag();
QString Cons_UpgradeTitle();

// Restore window
QString Cons_WinRestoreTitle();
QString Cons_WinRestoreDetail();
QString Cons_ReplaceAll();
QString Cons_WinRestoreTitle1();
QString Cons_WinRestoreDetail1();
QString Cons_WinRestoreTitle3();
QString Cons_WinRestoreDetail3();

// Update check and update window
QString Cons_UpgradeOk();
QString Cons_UpgradeOkMSG();
QString Cons_NewUpgrade();
QString Cons_ActualVersion();
QString Cons_Install();
QString Cons_Downloading();
QString Cons_UpgradeError();

// About box, drag window and printed report
QString Cons_ContratLicense();
QString Cons_DragDrop();
QString Cons_MyData();
QString Cons_Report();
QString Cons_Page();

} // namespace Globale
