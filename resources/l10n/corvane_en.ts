<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Globale</name>
    <message>
        <source>Cons_File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Cons_Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Cons_Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Cons_Duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Cons_Del</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Cons_Backup</source>
        <translation>Backup ...</translation>
    </message>
    <message>
        <source>Cons_Restore</source>
        <translation>Restore ...</translation>
    </message>
    <message>
        <source>Cons_Export</source>
        <translation>Export ...</translation>
    </message>
    <message>
        <source>Cons_Print</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Cons_Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cons_Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Cons_Edition</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Cons_Cut</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Cons_Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Cons_Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Cons_SelAll</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Cons_Settings</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Cons_Windows</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Cons_Dock</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Cons_Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Cons_FullScreenON</source>
        <translation>Enter Full Screen</translation>
    </message>
    <message>
        <source>Cons_FullScreenOFF</source>
        <translation>Exit Full Screen</translation>
    </message>
    <message>
        <source>Cons_Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Cons_About</source>
        <translation>About QV Corvane</translation>
    </message>
    <message>
        <source>Cons_WebSite</source>
        <translation>Quilor Software on the Web</translation>
    </message>
    <message>
        <source>Cons_HelpItem</source>
        <translation>User Guide</translation>
    </message>
    <message>
        <source>Cons_AllData</source>
        <translation>All data</translation>
    </message>
    <message>
        <source>Cons_Passwords</source>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>Cons_CreditCards</source>
        <translation>Credit cards</translation>
    </message>
    <message>
        <source>Cons_SoftwareLicenses</source>
        <translation>Software licences</translation>
    </message>
    <message>
        <source>Cons_SecureNotes</source>
        <translation>Secure notes</translation>
    </message>
    <message>
        <source>Cons_Designation</source>
        <translation>Designation</translation>
    </message>
    <message>
        <source>Cons_Name</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>Cons_Pass</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Cons_URL</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Cons_Remark</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>Cons_CardNo</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>Cons_CardCVV</source>
        <translation>Security code (CVV)</translation>
    </message>
    <message>
        <source>Cons_CardPIN</source>
        <translation>PIN code</translation>
    </message>
    <message>
        <source>Cons_LicenseNo</source>
        <translation>Licence number</translation>
    </message>
    <message>
        <source>Cons_DataType</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>Cons_Modified</source>
        <translation>Modified on</translation>
    </message>
    <message>
        <source>Cons_Search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Cons_Found</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>Cons_OpenURL</source>
        <translation>Open URL link</translation>
    </message>
    <message>
        <source>Cons_SelectItem</source>
        <translation>Select an item to see its details</translation>
    </message>
    <message>
        <source>Cons_AddNew</source>
        <translation>Add a new record</translation>
    </message>
    <message>
        <source>Cons_EditData</source>
        <translation>Edit the data of the record</translation>
    </message>
    <message>
        <source>Cons_AddExistAccount</source>
        <translation>This record already exists; please edit the existing record or change the name.</translation>
    </message>
    <message>
        <source>Cons_Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Cons_No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cons_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cons_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cons_DelInfo</source>
        <translation>Do you really want to delete this data?</translation>
    </message>
    <message>
        <source>Cons_SaveModif</source>
        <translation>Unsaved changes!</translation>
    </message>
    <message>
        <source>Cons_SaveModifInfo</source>
        <translation>Some changes have not been saved. Do you want to save them before quitting the application?</translation>
    </message>
    <message>
        <source>Cons_ExportData</source>
        <translation>Export unencrypted data!</translation>
    </message>
    <message>
        <source>Cons_ExportDataInfo</source>
        <translation>A CSV file holding the data shown (according to your search), including the passwords in clear text, is about to be created!&#xa;Do you really want to export this data?</translation>
    </message>
    <message>
        <source>Cons_PrintData</source>
        <translation>Print unencrypted data!</translation>
    </message>
    <message>
        <source>Cons_PrintDataInfo</source>
        <translation>All the data shown (according to your search), including every password in clear text, will be printed!&#xa;Are you sure you want to print this data?</translation>
    </message>
    <message>
        <source>Cons_RestoreOldDB</source>
        <translation>Do you want to recover the data of the previous version?</translation>
    </message>
    <message>
        <source>Cons_RestoreOldDBInfo</source>
        <translation>Data of a previous version has been found and will be copied into the new database.</translation>
    </message>
    <message>
        <source>Cons_CheckError</source>
        <translation>Error in the structure of the database!</translation>
    </message>
    <message>
        <source>Cons_CheckErrorInfo</source>
        <translation>The content of the database has been changed since it was last saved. Check that your data is correct and find out what caused this problem.</translation>
    </message>
    <message>
        <source>Cons_LoginErrorInfo</source>
        <translation>Sorry, you entered a wrong password.</translation>
    </message>
    <message>
        <source>Cons_LoginErrorDetail</source>
        <translation>Try entering your data again.</translation>
    </message>
    <message>
        <source>Cons_LoginErrorQuit</source>
        <translation>The application will quit.</translation>
    </message>
    <message>
        <source>Cons_Welcome</source>
        <translation>Welcome to QV Corvane</translation>
    </message>
    <message>
        <source>Cons_Login</source>
        <translation>Please identify yourself by entering your password below.</translation>
    </message>
    <message>
        <source>Cons_NewPass</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>Cons_Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Cons_ShowPass</source>
        <translation> Show the passwords</translation>
    </message>
    <message>
        <source>Cons_WelcomeInstall</source>
        <translation>Welcome to QV Corvane</translation>
    </message>
    <message>
        <source>Cons_InstallInfo</source>
        <translation>Please follow the instructions shown to install this software.&#xd;&#xd;Select the language of your choice for the installation. The language can be changed at any time in the QV Corvane software.</translation>
    </message>
    <message>
        <source>Cons_Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Cons_Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Cons_ConditionsOK</source>
        <translation> I accept the terms</translation>
    </message>
    <message>
        <source>Cons_QVLicense</source>
        <translation>{\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss Verdana;}}{\colortbl;\red0\green0\blue0;}\pard\qc\b\fs24 Licence agreement $$$\b0\par\pard\ql\fs20 $$$ $$$\par}</translation>
    </message>
    <message>
        <source>Cons_UserPass</source>
        <translation>Please enter a password or a passphrase below to protect your data. The password must be between 4 and 64 characters long.</translation>
    </message>
    <message>
        <source>Cons_UserPass2</source>
        <translation>WARNING: Do not forget this password, &#xd;it will be asked for every time the software starts!</translation>
    </message>
    <message>
        <source>Cons_NoDBFound</source>
        <translation>No readable database was found!&#xa;&#xa;A new database will be created automatically in your profile. It is encrypted and can only be read with your password (or passphrase). Do not forget the password you enter in this step!</translation>
    </message>
    <message>
        <source>Cons_Copyright</source>
        <translation>Copyright © 2010-2026 Quilor Software</translation>
    </message>
    <message>
        <source>Cons_AllRights</source>
        <translation>All rights reserved.</translation>
    </message>
    <message>
        <source>Cons_Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Cons_DoubleClick</source>
        <translation>Double-click on an entry</translation>
    </message>
    <message>
        <source>Cons_GoToEdition</source>
        <translation>Switch to edit mode</translation>
    </message>
    <message>
        <source>Cons_InfoPass</source>
        <translation> Show the password in the details</translation>
    </message>
    <message>
        <source>Cons_CopyTAB</source>
        <translation> &apos;TABCopy&apos; function to copy the name and the password to the clipboard</translation>
    </message>
    <message>
        <source>Cons_AppQuit</source>
        <translation> Quit the application after 2 min. of inactivity</translation>
    </message>
    <message>
        <source>Cons_AppQuit1</source>
        <translation> Quit the application after a login</translation>
    </message>
    <message>
        <source>Cons_CheckUpdate</source>
        <translation> Check for updates automatically</translation>
    </message>
    <message>
        <source>Cons_WinDrag</source>
        <translation> Separate window to drag and drop the name and the password</translation>
    </message>
    <message>
        <source>Cons_UpgradeTitle</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Cons_WinRestoreTitle</source>
        <translation>Recovering the data of the Restore file.</translation>
    </message>
    <message>
        <source>Cons_WinRestoreDetail</source>
        <translation>The missing data will be added. If you tick the option below, all your current data will be replaced by the data of the selected file!</translation>
    </message>
    <message>
        <source>Cons_ReplaceAll</source>
        <translation> Replace all data</translation>
    </message>
    <message>
        <source>Cons_WinRestoreTitle1</source>
        <translation>Wrong password for opening the file.</translation>
    </message>
    <message>
        <source>Cons_WinRestoreDetail1</source>
        <translation>Your current password does not open the selected file! Please enter the matching password.</translation>
    </message>
    <message>
        <source>Cons_WinRestoreTitle3</source>
        <translation>Congratulations!</translation>
    </message>
    <message>
        <source>Cons_WinRestoreDetail3</source>
        <translation>Your data has been recovered successfully. </translation>
    </message>
    <message>
        <source>Cons_UpgradeOk</source>
        <translation>QV Corvane is up to date</translation>
    </message>
    <message>
        <source>Cons_UpgradeOkMSG</source>
        <translation>There are no updates available at the moment.</translation>
    </message>
    <message>
        <source>Cons_NewUpgrade</source>
        <translation>New update available</translation>
    </message>
    <message>
        <source>Cons_ActualVersion</source>
        <translation>You are currently using version $$</translation>
    </message>
    <message>
        <source>Cons_Install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Cons_Downloading</source>
        <translation>Downloading the update ...</translation>
    </message>
    <message>
        <source>Cons_ContratLicense</source>
        <translation>Licence agreement</translation>
    </message>
    <message>
        <source>Cons_DragDrop</source>
        <translation>Drag and drop your user name and password into the matching fields.</translation>
    </message>
    <message>
        <source>Cons_MyData</source>
        <translation>My QV Corvane data</translation>
    </message>
    <message>
        <source>Cons_Report</source>
        <translation>Report printed on</translation>
    </message>
    <message>
        <source>Cons_Page</source>
        <translation>Page</translation>
    </message>
</context>
</TS>
