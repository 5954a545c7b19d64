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
        <source>Cons_DamagedKept</source>
        <translation>The damaged database has been kept aside.</translation>
    </message>
    <message>
        <source>Cons_DamagedKeptInfo</source>
        <translation>Before saving, the damaged file was kept as it was, readable by you alone:&#xa;$$</translation>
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
        <source>Cons_AlreadyRunning</source>
        <translation>QV Corvane is already running.</translation>
    </message>
    <message>
        <source>Cons_TooFewThreads</source>
        <translation>QV Corvane can&apos;t start: the system refuses it the threads it needs to show its windows, because your account&apos;s process limit has been reached. Close other programs or ask your administrator to raise that limit, then open QV Corvane again.</translation>
    </message>
    <message>
        <source>Cons_TooFewThreadsTaskLimit</source>
        <translation>QV Corvane can&apos;t start: the system refuses it the threads it needs to show its windows, because its control group&apos;s task limit has been reached. Close other programs in that group or ask your administrator to raise that limit, then open QV Corvane again.</translation>
    </message>
    <message>
        <source>Cons_TooFewThreadsRefused</source>
        <translation>QV Corvane can&apos;t start: the system refuses it the threads it needs to show its windows, though no known limit has been reached: the system may be out of memory or of threads, or a limit out of sight, such as a container&apos;s, has been reached. Close other programs or ask your administrator to find the cause, then open QV Corvane again.</translation>
    </message>
    <message>
        <source>Cons_LinkNotOpened</source>
        <translation>The link can&apos;t be opened.</translation>
    </message>
    <message>
        <source>Cons_LinkNotOpenedInfo</source>
        <translation>No program of the desktop opens links: install a web browser, or copy the address into yours.</translation>
    </message>
    <message>
        <source>Cons_FileListRefused</source>
        <translation>The list of files can&apos;t be shown.</translation>
    </message>
    <message>
        <source>Cons_FileListRefusedInfo</source>
        <translation>The system refuses QV Corvane the thread that fills the list: the window that follows shows it empty. You can type the file&apos;s path there; close other programs to get the list back.</translation>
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
        <translation>{\rtf1\ansi\ansicpg1252\deff0\uc0{\fonttbl{\f0\fswiss\fcharset0 Verdana;}}{\colortbl\red0\green0\blue0;}\pard\qc\b\fs24 END-USER LICENCE AGREEMENT FOR $$$\b0\par\par \pard\ql\fs20 IMPORTANT: please read this agreement carefully before installing or using the Software.\par\par \b 1. Subject.\b0  This agreement is made between you, an individual (the \u8220User\u8221), and Quilor Software. It governs the use of the software $$$, its documentation and its updates (together, the \u8220Software\u8221). By installing, copying or using the Software, you accept the terms of this agreement without reservation. If you do not accept them, do not install the Software and do not use it.\par\par \b 2. Licence granted.\b0  Quilor Software grants you a personal, non-exclusive and non-transferable licence to use the Software for your own needs. The Software is licensed, not sold. You may:\par - install and use the Software on the computers of which you are the main user;\par - make one copy of the Software for backup purposes only.\par\par \b 3. Restrictions.\b0  Except to the extent that the applicable law expressly permits it, you may not:\par - rent, lend, sell, sublicense or distribute the Software;\par - make the Software available to third parties over a network;\par - decompile, disassemble or modify the Software, or create a derivative work from it;\par - remove or alter the proprietary notices it carries.\par\par \b 4. Intellectual property.\b0  The Software, its code, its pictures and its documentation are protected by copyright laws and international treaties. Quilor Software keeps all rights that this agreement does not expressly grant to you.\par\par \b 5. Your data and your password.\b0  The Software stores your data in encrypted form on your computer only. It is protected by the master password you choose. Quilor Software does not know this password, does not keep it and can neither recover it nor decrypt your data for you: if it is lost, your data is lost. It is your responsibility:\par - to choose a strong password and to keep it secret;\par - to make regular backup copies of your data;\par - to keep exports and printouts, which hold your data in clear text, in a safe place.\par\par \b 6. Updates.\b0  If you allow it, the Software asks the server of Quilor Software whether a new version exists. This check sends only the version number of the Software and the version of your operating system; none of your data is sent. Updates are governed by this agreement unless they come with an agreement of their own.\par\par \b 7. No warranty.\b0  The Software is provided \u8220as is\u8221, without warranty of any kind, express or implied, including as to its merchantability, its fitness for a particular purpose or the absence of errors. You bear all the risks of its use.\par\par \b 8. Limitation of liability.\b0  To the fullest extent permitted by the applicable law, Quilor Software shall in no event be liable for any direct or indirect damages, including loss of data, loss of profits or business interruption, arising from the use of or the inability to use the Software, even if it has been advised of the possibility of such damages.\par\par \b 9. Security.\b0  No software can guarantee absolute security. The protection of your data also depends on that of your computer: keep your system up to date, protect it against malicious software and lock your session when you step away. The Software can clear the clipboard and quit after a period of inactivity; these options reduce the risks without removing them.\par\par \b 10. Support.\b0  Quilor Software may, without being obliged to, provide support for the Software. Such support does not change this agreement.\par\par \b 11. Termination.\b0  This agreement takes effect on your first use of the Software and remains in force until it is terminated. It ends automatically if you fail to comply with its terms. You must then stop using the Software and destroy all copies of it.\par\par \b 12. Export control.\b0  The Software contains encryption functions. You agree to comply with the laws and regulations that govern the export, import and use of such software in your country.\par\par \b 13. Governing law.\b0  This agreement is governed by French law, subject to the mandatory provisions that protect consumers.\par\par \b 14. General provisions.\b0  This agreement is the entire agreement between you and Quilor Software about the Software. If any of its clauses is held void, the other clauses remain in force.\par\par \pard\qc\fs20 $$$ is a trademark of Quilor Software.\par For any question about this agreement, please write to Quilor Software.\par \par Thank you for choosing our products.\par Quilor Software\par}</translation>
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
        <source>Cons_UpgradeError</source>
        <translation>The search for updates failed. Check your Internet connection and try again later.</translation>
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
<context>
    <name>Backup</name>
    <message>
        <source>Cons_BackupError</source>
        <translation>The backup could not be saved!</translation>
    </message>
    <message>
        <source>Cons_BackupErrorInfo</source>
        <translation>The chosen file could not be written; a file of the same name was left as it was. Free some space or choose another folder, then try again.</translation>
    </message>
    <message>
        <source>Cons_NotAFile</source>
        <translation>The chosen item cannot be restored!</translation>
    </message>
    <message>
        <source>Cons_NotAFileInfo</source>
        <translation>It is not an ordinary file (but a pipe, a device or a socket). Choose a backup file.</translation>
    </message>
    <message>
        <source>Cons_TooLarge</source>
        <translation>The chosen file is too large to be a backup!</translation>
    </message>
    <message>
        <source>Cons_TooLargeInfo</source>
        <translation>A backup is no larger than $$ MB; this file was not read. Choose a backup file.</translation>
    </message>
    <message>
        <source>Cons_Unreadable</source>
        <translation>The backup is damaged: $$ record(s) could not be read!</translation>
    </message>
    <message>
        <source>Cons_UnreadableUncounted</source>
        <translation>The backup is damaged: some records may be missing!</translation>
    </message>
    <message>
        <source>Cons_UnreadableInfo</source>
        <translation>The readable records have been added to your data. Others may be missing from the file without any way to count them; only another backup can bring them back.</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Cons_SaveError</source>
        <translation>Your data could not be saved!</translation>
    </message>
    <message>
        <source>Cons_SaveErrorInfo</source>
        <translation>The database file could not be written. Your changes are kept in memory: free some space or check the folder's permissions, then save again.</translation>
    </message>
    <message>
        <source>Cons_SaveRefused</source>
        <translation>Your changes were not saved!</translation>
    </message>
    <message>
        <source>Cons_SaveRefusedInfo</source>
        <translation>Another copy of QV Corvane has changed the database since you opened it here. So as not to erase its changes, yours were not saved, and this copy will not be able to save them; they are kept in memory. To keep them in a file of their own, make a backup with the $$ command of the $$$ menu.</translation>
    </message>
    <message>
        <source>Cons_ExportError</source>
        <translation>Your data could not be exported!</translation>
    </message>
    <message>
        <source>Cons_ExportErrorInfo</source>
        <translation>The CSV file could not be written. An existing file of that name was left as it was: choose another folder or free some space, then export again.</translation>
    </message>
    <message>
        <source>Cons_PrintError</source>
        <translation>The report could not be printed!</translation>
    </message>
    <message>
        <source>Cons_PrintErrorInfo</source>
        <translation>The printer or the chosen file could not be opened. Check the printer or choose another file, then print again.</translation>
    </message>
</context>
<context>
    <name>WinLogin</name>
    <message>
        <source>Cons_SaveError</source>
        <translation>The database could not be saved.</translation>
    </message>
    <message>
        <source>Cons_SaveErrorInfo</source>
        <translation>The password was not changed: your old password still opens your data. Check the free disk space and the write permissions of the data folder, then try again.</translation>
    </message>
    <message>
        <source>Cons_SaveRefused</source>
        <translation>Another copy of QV Corvane is using the database.</translation>
    </message>
    <message>
        <source>Cons_SaveRefusedInfo</source>
        <translation>The password was not changed: your old password still opens your data. Quit the other copy of the program, then try again.</translation>
    </message>
</context>
<context>
    <name>WinSetup</name>
    <message>
        <source>Cons_WriteError</source>
        <translation>Your data could not be created.</translation>
    </message>
    <message>
        <source>Cons_WriteErrorInfo</source>
        <translation>The data folder could not be written. Check the free disk space and the write permissions, then try again.</translation>
    </message>
</context>
<context>
    <name>WinSettings</name>
    <message>
        <source>Cons_WriteError</source>
        <translation>Your settings could not be saved!</translation>
    </message>
    <message>
        <source>Cons_WriteErrorInfo</source>
        <translation>The settings file could not be written. Your choices are still shown: free some space or check the folder's permissions, then press OK again.</translation>
    </message>
</context>
<context>
    <name>WinHelp</name>
    <message>
        <source>HelpFile</source>
        <translation>help_en.xml</translation>
    </message>
</context>
<context>
    <name>WinUpdates</name>
    <message>
        <source>Cons_HTMLUpdate</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.01//EN&quot; &quot;http://www.w3.org/TR/html4/strict.dtd&quot;&gt;&#xa;&lt;html&gt;&#xa;&lt;head&gt;&#xa;  &lt;meta http-equiv=&quot;Content-Type&quot; content=&quot;text/html; charset=utf-8&quot;&gt;&#xa;  &lt;meta http-equiv=&quot;Content-Style-Type&quot; content=&quot;text/css&quot;&gt;&#xa;  &lt;title&gt;&lt;/title&gt;&#xa;  &lt;style type=&quot;text/css&quot;&gt;&#xa;    p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 18.0px Verdana}&#xa;    p.p2 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana; min-height: 15.0px}&#xa;    p.p4 {margin: 0.0px 0.0px 0.0px 0.0px; font: 14.0px Verdana; color: #4f7a28}&#xa;    p.p5 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana}&#xa;    p.p6 {margin: 0.0px 0.0px 0.0px 0.0px; font: 10.0px Verdana}&#xa;    li.li5 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana}&#xa;    ul.ul1 {list-style-type: check}&#xa;  &lt;/style&gt;&#xa;&lt;/head&gt;&#xa;&lt;body&gt;&#xa;&lt;p class=&quot;p1&quot;&gt;&lt;b&gt;$name$ V$version$&lt;/b&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p2&quot;&gt;&lt;br&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p4&quot;&gt;&lt;b&gt;&lt;i&gt;$free$&lt;/i&gt;&lt;/b&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p5&quot;&gt;We recommend installing this update to benefit from the following fixes and features:&lt;/p&gt;&#xa;&lt;ul class=&quot;ul1&quot;&gt;&#xa;  $list$&#xa;&lt;/ul&gt;&#xa;&lt;p class=&quot;p6&quot;&gt;After the download, the application will close to allow the installation.  Please follow the information of the installer.&lt;/p&gt;&#xa;&lt;/body&gt;&#xa;&lt;/html&gt;&#xa;</translation>
    </message>
    <message>
        <source>Cons_HTMLUpdateDark</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.01//EN&quot; &quot;http://www.w3.org/TR/html4/strict.dtd&quot;&gt;&#xa;&lt;html&gt;&#xa;&lt;head&gt;&#xa;  &lt;meta http-equiv=&quot;Content-Type&quot; content=&quot;text/html; charset=utf-8&quot;&gt;&#xa;  &lt;meta http-equiv=&quot;Content-Style-Type&quot; content=&quot;text/css&quot;&gt;&#xa;  &lt;title&gt;&lt;/title&gt;&#xa;  &lt;style type=&quot;text/css&quot;&gt;&#xa;    p.p1 {margin: 0.0px 0.0px 0.0px 0.0px; font: 18.0px Verdana; color:#FFFFFF}&#xa;    p.p2 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana; min-height: 15.0px}&#xa;    p.p4 {margin: 0.0px 0.0px 0.0px 0.0px; font: 14.0px Verdana; color: #48C048}&#xa;    p.p5 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana; color:#FFFFFF}&#xa;    p.p6 {margin: 0.0px 0.0px 0.0px 0.0px; font: 10.0px Verdana; color:#FFFFFF}&#xa;    li.li5 {margin: 0.0px 0.0px 0.0px 0.0px; font: 12.0px Verdana; color:#FFFFFF}&#xa;    ul.ul1 {list-style-type: check; color:#FFFFFF}&#xa;    a {color: #8AB4F8}&#xa;  &lt;/style&gt;&#xa;&lt;/head&gt;&#xa;&lt;body bgcolor=&quot;#383838&quot;&gt;&#xa;&lt;p class=&quot;p1&quot;&gt;&lt;b&gt;$name$ V$version$&lt;/b&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p2&quot;&gt;&lt;br&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p4&quot;&gt;&lt;b&gt;&lt;i&gt;$free$&lt;/i&gt;&lt;/b&gt;&lt;/p&gt;&#xa;&lt;p class=&quot;p5&quot;&gt;We recommend installing this update to benefit from the following fixes and features:&lt;/p&gt;&#xa;&lt;ul class=&quot;ul1&quot;&gt;&#xa;  $list$&#xa;&lt;/ul&gt;&#xa;&lt;p class=&quot;p6&quot;&gt;After the download, the application will close to allow the installation.  Please follow the information of the installer.&lt;/p&gt;&#xa;&lt;/body&gt;&#xa;&lt;/html&gt;&#xa;</translation>
    </message>
    <message>
        <source>Cons_FreeUpdate</source>
        <translation>This is a free update for you.</translation>
    </message>
</context>
</TS>
