<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Quillmarten Contact Porter</source>
        <translation>Quillmarten Contact Porter</translation>
    </message>
    <message>
        <source>IDS_ERROR_OCCUR_DESC_%1</source>
        <translation>An Error Occurred. Please contact %2 for help. 

Error info:&quot;%1&quot;</translation>
    </message>
    <message>
        <source>IDS_ANDROID_CONNECT_FAIL%0:%1</source>
        <translation>Failed to Connect to %0:%1.</translation>
    </message>
    <message>
        <source>IDS_WIFI_CONNECTOR_CONNECT_TIMEOUT</source>
        <translation>Connection Timeout.Please make sure you input the WiFi connection info correctly.</translation>
    </message>
    <message>
        <source>IDS_NONE_INSTALL_ITUNES</source>
        <translation>iTunes is required to connect iPhone. Download now?</translation>
    </message>
</context>
<context>
    <name>AboutUsForm</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Made by %1.</source>
        <translation>Made by %1.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AddrEntitiesEditor</name>
    <message>
        <source>Country</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>City</source>
        <translation>City</translation>
    </message>
    <message>
        <source>Postcode</source>
        <translation>Postcode</translation>
    </message>
</context>
<context>
    <name>AndroidSendChangesThread</name>
    <message>
        <source>IDS_SYNC_START_SERVICE</source>
        <translation>Starting Sync Service now...</translation>
    </message>
    <message>
        <source>IDS_SENGING_CHANGES_TO_DEVICE</source>
        <translation>Updating device contacts now...</translation>
    </message>
</context>
<context>
    <name>AndroidWIFIForm</name>
    <message>
        <source>Connect Android via WiFi</source>
        <translation>Connect Android via WiFi</translation>
    </message>
    <message>
        <source>Run Quillmarten Contacts Sync on Android phone and click Connection button to get the Wifi connection info. Now input the info to the following Text Box. </source>
        <translation>Run Quillmarten Contacts Sync on Android phone and click Connection button to get the Wifi connection info. Now input the info to the following Text Box. </translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>If you haven&apos;t installed Quillmarten Contacts Sync on Android phone, please go the to Market (Google Play) on your Android to search Quillmarten Contacts Sync to download and install.</source>
        <translation>If you haven&apos;t installed Quillmarten Contacts Sync on Android phone, please go the to Market (Google Play) on your Android to search Quillmarten Contacts Sync to download and install.</translation>
    </message>
    <message>
        <source>IDS_WIFI_SOCK_WRONG_FOR_EXAMPLE</source>
        <translation>Input Error. Please input the correct WiFi connection info.</translation>
    </message>
    <message>
        <source>IDS_WIFI_CONNECTOR_CONNECT_TIMEOUT</source>
        <translation>Connection Timeout.Please make sure you input the WiFi connection info correctly.</translation>
    </message>
    <message>
        <source>AndroidWIFIForm</source>
        <translation>Connect Android Phone via WiFi</translation>
    </message>
    <message>
        <source>%1 refused the connection: Quillmarten Contacts Sync is not waiting for it. On the phone, open the app and tap its Connection button, then connect again.</source>
        <translation>%1 refused the connection: Quillmarten Contacts Sync is not waiting for it. On the phone, open the app and tap its Connection button, then connect again.</translation>
    </message>
    <message>
        <source>There is no route to %1: this computer cannot reach that address. Check that the phone and this computer are on the same WiFi network and that the address is the one the app shows.</source>
        <translation>There is no route to %1: this computer cannot reach that address. Check that the phone and this computer are on the same WiFi network and that the address is the one the app shows.</translation>
    </message>
    <message>
        <source>%1 is not a valid address: each of its four numbers is between 0 and 255. Type the address exactly as the app on the phone shows it.</source>
        <translation>%1 is not a valid address: each of its four numbers is between 0 and 255. Type the address exactly as the app on the phone shows it.</translation>
    </message>
    <message>
        <source>%1 did not answer within %2 seconds. Check that the phone is on the same WiFi network as this computer, that its screen is on with the app open, and that no firewall blocks port %3.</source>
        <translation>%1 did not answer within %2 seconds. Check that the phone is on the same WiFi network as this computer, that its screen is on with the app open, and that no firewall blocks port %3.</translation>
    </message>
    <message>
        <source>%1 could not be reached on port %2. Check that the phone is on the same WiFi network as this computer and that the app on it shows this address.</source>
        <translation>%1 could not be reached on port %2. Check that the phone is on the same WiFi network as this computer and that the app on it shows this address.</translation>
    </message>
</context>
<context>
    <name>BackupContactsToLocalThread</name>
    <message>
        <source>IDS_IMPORTING_CONTACTS_TO_LOCALDB</source>
        <translation>Backing up contacts to Local Database</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_TO_LOCALDB_%2_MERGED</source>
        <translation>Successfully backup %1 contacts to Local Database;%2 repeated contacts merged.</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_TO_LOCALDB</source>
        <translation>Successfully backup %1 contacts to Local Database.</translation>
    </message>
</context>
<context>
    <name>ContactDisplayer</name>
    <message>
        <source>Phone:</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>IM:</source>
        <translation>IM:</translation>
    </message>
    <message>
        <source>Organization:</source>
        <translation>Organization:</translation>
    </message>
    <message>
        <source>Relationship:</source>
        <translation>Relationship:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Website:</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Notes:</source>
        <translation>Notes:</translation>
    </message>
</context>
<context>
    <name>ContactEditor</name>
    <message>
        <source>&lt;a href=&quot;#&quot;&gt;Delete Photo&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot;&gt;Delete Photo&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Prefix</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>First Name</translation>
    </message>
    <message>
        <source>Middle Name</source>
        <translation>Middle Name</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Last Name</translation>
    </message>
    <message>
        <source>Suffix</source>
        <translation>Suffix</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>Job Title</source>
        <translation>Job Title</translation>
    </message>
    <message>
        <source>Department</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>Company</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Phone:</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>Phone Number</source>
        <translation>Phone Number</translation>
    </message>
    <message>
        <source>E-Mail:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>E-Mail Address</source>
        <translation>E-Mail Address</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>IM:</source>
        <translation>IM:</translation>
    </message>
    <message>
        <source>Relationshp:</source>
        <translation>Relationshp:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Url:</source>
        <translation>Url:</translation>
    </message>
    <message>
        <source>Url</source>
        <translation>Url</translation>
    </message>
    <message>
        <source>Notes:</source>
        <translation>Notes:</translation>
    </message>
</context>
<context>
    <name>ContactsPrinter</name>
    <message>
        <source>IDS_PRINT_CONTACTS</source>
        <translation>Print Contacts</translation>
    </message>
</context>
<context>
    <name>DataSourceSelForm</name>
    <message>
        <source>Please select one iTunes Backup</source>
        <translation>Please select one iTunes Backup</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>(To manually select iTunes Backup, click &lt;a href=&quot;#&quot;&gt;HERE&lt;/a&gt;.)</source>
        <translation>(To manually select iTunes Backup, click &lt;a href=&quot;#&quot;&gt;HERE&lt;/a&gt;.)</translation>
    </message>
    <message>
        <source>IDS_TITLE_SEL_ONE_ITUNES_BACKUP</source>
        <translation>Please select one iTunes Backup</translation>
    </message>
    <message>
        <source>IDS_PLEASE_SELECT_ONE_DATASOURCE</source>
        <translation>Please select one datasource.</translation>
    </message>
    <message>
        <source>Fond no iTunes Backup</source>
        <translation>Found no iTunes Backup</translation>
    </message>
</context>
<context>
    <name>EditContactForm</name>
    <message>
        <source>新增联系人</source>
        <translation>Add Contact</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_EDIT_CONTACT_%1</source>
        <translation>Edit Contact %1</translation>
    </message>
    <message>
        <source>IDS_NEW_CONTACT</source>
        <translation>Add New Contact</translation>
    </message>
    <message>
        <source>IDS_CANCEL_EDIT_CONTACT_WILL_LOST_CHANGES_CONTINUE</source>
        <translation>Discard the editing?</translation>
    </message>
    <message>
        <source>IDS_ENTER_FIRSTNAME_OR_LASTNAME</source>
        <translation>First name or Last name can&apos;t be blank.</translation>
    </message>
    <message>
        <source>IDS_CONTACT_NAME_%1_EXIST</source>
        <translation>Contact %1 has already existed.</translation>
    </message>
</context>
<context>
    <name>ExportToFileThread</name>
    <message>
        <source>IDS_EXPORTING_CONTACTS_TO_FILE</source>
        <translation>Exporting contacts to File now...</translation>
    </message>
    <message>
        <source>IDS_SUC_EXPORT_%1_CONTACTS_TO_FILE</source>
        <translation>Successfully exported %1 contacts to File.</translation>
    </message>
    <message>
        <source>Unknown export format %1.</source>
        <translation>Unknown export format %1.</translation>
    </message>
</context>
<context>
    <name>GroupForm</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>选择已有的组别或者输入新的组别:</source>
        <translation>Pick a Group or enter new Group name;</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_UNGROUP_CONTACTS</source>
        <translation>Confirm to remove seleted member from the Group?</translation>
    </message>
</context>
<context>
    <name>IOSSyncToPCThread</name>
    <message>
        <source>IDS_RECEIVING_CONTACTS_FROM_IOS</source>
        <translation>Loading contacts from device...</translation>
    </message>
    <message>
        <source>Create db file failed:</source>
        <translation>Create db file failed:</translation>
    </message>
    <message>
        <source>Protocol error:</source>
        <translation>Protocol error:</translation>
    </message>
    <message>
        <source>The iPhone sent no contacts. This usually means they are kept in iCloud: turn off Contacts in the iPhone&apos;s iCloud settings, then connect it again.</source>
        <translation>The iPhone sent no contacts. This usually means they are kept in iCloud: turn off Contacts in the iPhone&apos;s iCloud settings, then connect it again.</translation>
    </message>
</context>
<context>
    <name>ImportContactsFromiTunesThread</name>
    <message>
        <source>IDS_READING_CONTACTS_FROM_ITUNES</source>
        <translation>Loading contacts from iTunes Backup...</translation>
    </message>
    <message>
        <source>IDS_WRITING_CONTACTS_FROM_ITUNES_TO_LOCALDB</source>
        <translation>Importing contacts from iTunes Backup now...</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_CONTACTS_FROM_ITUNES</source>
        <translation>Successfully imported %1 contacts from iTunes Backup.</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_CONTACTS_FROM_ITUNES_%2_MERGED</source>
        <translation>Successfully imported %1 contacts from iTunes Backup,with %2 repeated contacts merged.</translation>
    </message>
</context>
<context>
    <name>ImportContactsToLocalThread</name>
    <message>
        <source>IDS_IMPORTING_CONTACTS_TO_DB</source>
        <translation>Importing contacts to Local Database now...</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_CONTACTS_TO_DB_%2_MERGED</source>
        <translation>Successfully imported %1 contacts, with %2 repeated contacts merged.</translation>
    </message>
    <message>
        <source>IDS_SUC_IMPORT_%1_CONTACTS_TO_DB</source>
        <translation>Successfully imported %1 contacts.</translation>
    </message>
    <message>
        <source>Unknown import format %1.</source>
        <translation>Unknown import format %1.</translation>
    </message>
    <message>
        <source>%1 cards could not be read and were skipped.</source>
        <translation>%1 cards could not be read and were skipped.</translation>
    </message>
    <message>
        <source>%1 cards hold text in a missing or wrong character set, which may read wrongly; check them.</source>
        <translation>%1 cards hold text in a missing or wrong character set, which may read wrongly; check them.</translation>
    </message>
</context>
<context>
    <name>ItemModelMainTree</name>
    <message>
        <source>IDS_ROOT_DEVICE</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>IDS_ROOT_LOCALDB</source>
        <translation>Local Databases</translation>
    </message>
</context>
<context>
    <name>LocalDbSelForm</name>
    <message>
        <source>选择要备份到哪个数据库</source>
        <translation>Select one Database for backup</translation>
    </message>
    <message>
        <source>选择或输入新的数据库名称:</source>
        <translation>Select Database or enter a new Database name:</translation>
    </message>
    <message>
        <source>选择现有的数据库会将短信息附加到里面,输入新的名字会创建新的本地数据库.</source>
        <translation>Selecting current Database will merge messages;entering new DB name will create a new Database.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_PLEASE_SELECT_DATABASE_OR_INPUT_NEW_NAME</source>
        <translation>Select one Database or enter a new Database name</translation>
    </message>
    <message>
        <source>IDS_INVALID_LOCALDB_NAME</source>
        <translation>Invalid Local Database name(can&apos;t contain \ / : * ? &quot; &lt; &gt; |).</translation>
    </message>
    <message>
        <source>A Local Database name can&apos;t start with &quot;.&quot;.</source>
        <translation>A Local Database name can&apos;t start with &quot;.&quot;.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>IDS_MI_BACKUP_CONTACTS</source>
        <translation>Backup Contacts</translation>
    </message>
    <message>
        <source>IDS_MI_PHONE_TO_PHONE</source>
        <translation>Phone to Phone Transfer</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_TO_ANDROID_FROM_IOS</source>
        <translation>iPhone to Android</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_TO_OTHER_ANDROID_FROM_ANDROID</source>
        <translation>Android to Android</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_TO_ANDROID_FROM_LOCALDB</source>
        <translation>Restore Contacts to Android</translation>
    </message>
    <message>
        <source>IDS_MI_EXPORT_CONTACTS</source>
        <translation>Export Contacts to File</translation>
    </message>
    <message>
        <source>IDS_MI_PRINT_CONTACTS</source>
        <translation>Print Contacts</translation>
    </message>
    <message>
        <source>IDS_MI_NEW_CONTACT</source>
        <translation>Add Contact</translation>
    </message>
    <message>
        <source>IDS_MI_IMPORT</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_MI_IMPORT_FROM_FILE</source>
        <translation>Import from File</translation>
    </message>
    <message>
        <source>IDS_MI_FROM_ITUNES</source>
        <translation>Import from iTunes</translation>
    </message>
    <message>
        <source>IDS_MI_DEL_CONTACTS</source>
        <translation>Delete Contact</translation>
    </message>
    <message>
        <source>IDS_MI_OPEN_LOCALDB_FOLDER</source>
        <translation>Open Database Folder</translation>
    </message>
    <message>
        <source>IDS_MI_CHECK_FOR_UPDATE</source>
        <translation>Check update</translation>
    </message>
    <message>
        <source>IDS_MI_CONNECT_ANDROID_VIA_WIFI</source>
        <translation>Connect Android Phone via WiFi</translation>
    </message>
    <message>
        <source>IDS_MI_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_MI_FEEDBACK</source>
        <translation>Feedback and support</translation>
    </message>
    <message>
        <source>IDS_MI_ABOUT</source>
        <translation>About</translation>
    </message>
    <message>
        <source>IDS_MI_UNMOUNT_DEVICE</source>
        <translation>Disconnect Device</translation>
    </message>
    <message>
        <source>IDS_MI_REMOVE_LOCAL_DB</source>
        <translation>Delete Local Database</translation>
    </message>
    <message>
        <source>IDS_MI_BACKUP_SELECTIONS</source>
        <translation>Backup selected contacts</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_SELECTIONS_TO_ANDROID_FROM_IOS</source>
        <translation>Transfer selected contacts from iPhone to Android</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_SELECTIONS_TO_OTHER_ANDROID_FROM_ANDROID</source>
        <translation>Transfer selected contacts from Android to Android</translation>
    </message>
    <message>
        <source>IDS_MI_TRANSFER_SELECTIONS_TO_ANDROID_FROM_DB</source>
        <translation>Restore selected contacts to Android</translation>
    </message>
    <message>
        <source>IDS_MI_EXPORT_SELECTIONS</source>
        <translation>Export selected contacts</translation>
    </message>
    <message>
        <source>IDS_MI_PRINT_SELECTIONS</source>
        <translation>Print selected contacts</translation>
    </message>
    <message>
        <source>IDS_MI_EDIT_CONTACT</source>
        <translation>Edit Contact</translation>
    </message>
    <message>
        <source>IDS_MI_SET_GROUP</source>
        <translation>Set Contact Group</translation>
    </message>
    <message>
        <source>IDS_MI_DEL_SELECTIONS</source>
        <translation>Delete selected contacts</translation>
    </message>
    <message>
        <source>Total:0</source>
        <translation>Total:0</translation>
    </message>
    <message>
        <source>Total:%1</source>
        <translation>Total:%1</translation>
    </message>
    <message>
        <source>Unknown Device</source>
        <translation>Unknown Device</translation>
    </message>
    <message>
        <source>IDS_SEARCH_KEYWORKD_%1</source>
        <translation>Keyword:%1</translation>
    </message>
    <message>
        <source>IDS_IPHONE_CONNECTIONS_CONTACTS_SYNC_TIPS</source>
        <translation>&lt;p&gt;&lt;b&gt;Notes:&lt;/b&gt;&lt;/p&gt;&lt;p&gt;&lt;b&gt;1.&lt;/b&gt; If your iPhone is protected with a passcode, please enter your passcode on iPhone first.&lt;/p&gt;&lt;p&gt;&lt;b&gt;2.&lt;/b&gt; Turn off contacts Sync on your iPhone by 1)Settings-&amp;gt;Mail, Contacts, Calendars-&amp;gt;Account; 2) Settings-&amp;gt;iCloud&lt;/p&gt;&lt;p&gt;&lt;img src=&quot;:/res/iphone_setting1.jpg&quot; /&gt;&lt;/p&gt;&lt;p&gt;&lt;b&gt;3.&lt;/b&gt; In iTunes, check &amp;quot;Sync Contacts&amp;quot; on the Info page of your iPhone, then apply.&lt;/p&gt;&lt;p&gt;&lt;img src=&quot;:/res/iTunes_setting1.jpg&quot; /&gt;&lt;/p&gt;</translation>
    </message>
    <message>
        <source>IDS_CREATE_DB_FAIL_%1</source>
        <translation>Failed to create Local Database. Error:%1</translation>
    </message>
    <message>
        <source>IDS_STARTING_IMPORT_CONTACTS_FROM_DEVICE</source>
        <translation>Loading Contacts from Device</translation>
    </message>
    <message>
        <source>IDS_SELECT_ANDROID_TO_TRANSFER</source>
        <translation>Select an Android device to continue.</translation>
    </message>
    <message>
        <source>IDS_STARTING_IMPORT_CONTACTS_FROM_FILE</source>
        <translation>Importing contacts now...</translation>
    </message>
    <message>
        <source>IDS_STARTING_EXPORT_CONTACTS_TO_FILE</source>
        <translation>Exporting contacts to File now...</translation>
    </message>
    <message>
        <source>IDS_SUC_EXPORT_%1_CONTACTS_TO_FILE</source>
        <translation>Successfully exported %1 contacts to File.</translation>
    </message>
    <message>
        <source>IDS_SUC_DEL_CONTACTS</source>
        <translation>Successfully deleted contact.</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_DEL_SELECTIONS</source>
        <translation>Confirm to delete selected contacts?</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_DEL_GROUP</source>
        <translation>Confirm to delete the Group?</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_DEL_GROUP_%1_CONTACTS</source>
        <translation>Confirm to delete the Group? Its %1 contact(s) will be deleted too.</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_DEL_LOCALDB</source>
        <translation>Confirm to delete this Local Database?</translation>
    </message>
    <message>
        <source>IDS_DELETE_LOCALDB_SUC</source>
        <translation>Successfully deleted Local Database.</translation>
    </message>
    <message>
        <source>IDS_DELETE_LOCALDB_ERROR</source>
        <translation>An Error Occurred during deleting Local Database. Please try again.</translation>
    </message>
    <message>
        <source>IDS_CONFIRM_CLEAR_ANDROID_CONTACTS</source>
        <translation>Confirm to clear all Android Contacts?</translation>
    </message>
    <message>
        <source>IDS_UPDATE_GROUP_SUC</source>
        <translation>Successfuly set Contact Group</translation>
    </message>
    <message>
        <source>VCard Files(*.vcf)</source>
        <translation>VCard Files(*.vcf)</translation>
    </message>
    <message>
        <source>CSV Files(*.csv)</source>
        <translation>CSV Files(*.csv)</translation>
    </message>
    <message>
        <source>Text Files(*.txt)</source>
        <translation>Text Files(*.txt)</translation>
    </message>
    <message>
        <source>HTML files(*.html)</source>
        <translation>HTML files(*.html)</translation>
    </message>
    <message>
        <source>Word files(*.doc)</source>
        <translation>Word files(*.doc)</translation>
    </message>
    <message>
        <source>PDF files(*.pdf)</source>
        <translation>PDF files(*.pdf)</translation>
    </message>
</context>
<context>
    <name>ProgressForm</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Progress:%1%</source>
        <translation>Progress:%1%</translation>
    </message>
</context>
<context>
    <name>ReportingThread</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>SyncBackupThread</name>
    <message>
        <source>IDS_SYNC_START_SERVICE</source>
        <translation>Starting Sync Service now...</translation>
    </message>
    <message>
        <source>IDS_MERGING_CONTACTS</source>
        <translation>Merging contacts now...</translation>
    </message>
    <message>
        <source>IDS_SEND_CHANGES_TO_ANDROID</source>
        <translation>Updating Android device now...</translation>
    </message>
    <message>
        <source>IDS_SUC_TRANSFER_%1_CONTACTS_TO_ANDROID_%2_MERGED</source>
        <translation>Successfully transferred %1 contacts to Android,with %2 repeated contacts merged.</translation>
    </message>
    <message>
        <source>IDS_SUC_TRANSFER_%1_CONTACTS_TO_ANDROID</source>
        <translation>Successfully transferred %1 contacts to Android.</translation>
    </message>
</context>
<context>
    <name>SyncRestoreThread</name>
    <message>
        <source>IDS_SYNC_START_SERVICE</source>
        <translation>Starting Sync Service now...</translation>
    </message>
    <message>
        <source>IDS_SYNC_CHECK_APK</source>
        <translation>Checking and installing Quillmarten Contacts Sync now...</translation>
    </message>
    <message>
        <source>IDS_SYNC_BACKING</source>
        <translation>Backing up Contacts now...</translation>
    </message>
    <message>
        <source>IDS_DAEMON_APK_OLDER_THAN_%1</source>
        <translation>This is not the latest version of Quillmarten Contacts Sync on Android. %1 needed. Please update it from Google Play.</translation>
    </message>
    <message>
        <source>IDS_RECEIVING_CONTACTS_FROM_ANDROID</source>
        <translation>Loading contacts from Android now...</translation>
    </message>
    <message>
        <source>Contacts: %1/%2</source>
        <translation>Contacts: %1/%2</translation>
    </message>
</context>
<context>
    <name>AdbConnector</name>
    <message>
        <source>Quillmarten Contacts Sync is not installed on this phone. Please install it from Google Play on the phone, then connect the phone again.</source>
        <translation>Quillmarten Contacts Sync is not installed on this phone. Please install it from Google Play on the phone, then connect the phone again.</translation>
    </message>
    <message>
        <source>Cannot replace the file %1.</source>
        <translation>Cannot replace the file %1.</translation>
    </message>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Cannot write the file %1.</translation>
    </message>
</context>
<context>
    <name>AndroidPhoneLoader</name>
    <message>
        <source>The phone sent an identifier that cannot name its cache: &quot;%1&quot;.</source>
        <translation>The phone sent an identifier that cannot name its cache: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Cannot write the file %1.</source>
        <translation>Cannot write the file %1.</translation>
    </message>
</context>
<context>
    <name>IphoneUsbSupport</name>
    <message>
        <source>The iPhone USB service (usbmuxd) is not installed, so attached iPhones cannot be read. Show how to install it?</source>
        <translation>The iPhone USB service (usbmuxd) is not installed, so attached iPhones cannot be read. Show how to install it?</translation>
    </message>
    <message>
        <source>Install the iPhone USB service with your package manager, for example:

    sudo apt install usbmuxd

then unplug the iPhone and plug it in again.</source>
        <translation>Install the iPhone USB service with your package manager, for example:

    sudo apt install usbmuxd

then unplug the iPhone and plug it in again.</translation>
    </message>
</context>
<context>
    <name>IphoneAttachReader</name>
    <message>
        <source>The device identifier &quot;%1&quot; cannot be used as a file name.</source>
        <translation>The device identifier &quot;%1&quot; cannot be used as a file name.</translation>
    </message>
</context>
</TS>
