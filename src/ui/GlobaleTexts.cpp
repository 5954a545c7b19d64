/*
 * Supplies the program's visible wording: menus, field labels, messages, window texts and the
 * licence agreement. Apart from the agreement's helper and TooFewThreadsText, a function here
 * hands its own key and the French wording to one shared ModuleTexts object and returns what that
 * object answers. TooFewThreadsText instead picks one of three such texts from the limit that was
 * met. The lookup runs again at each call and nothing is kept here, so a widget holds only the
 * string it was given. Some texts carry "$$" or "$$$" out unfilled, for the caller to replace.
 */
#include "ui/GlobaleTexts.h"

#include "ui/Localisation.h"

namespace Globale {

namespace {

// The module name has to equal the context written in each QT_TRANSLATE_NOOP below, since that is
// the context Qt's tools file the keys under. The object is set up with this unit's other static
// data, so the texts are meant to be asked for once main runs, not from another unit's static
// initialisers.
const Localisation::ModuleTexts text("Globale");

// The end-user licence agreement: RTF in 7-bit characters only (other characters as
// \uN escapes without fallback), with no line breaks in it, and "$$$" where the
// product's name goes.
QString frenchAgreement() {
    return QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc0{\\fonttbl{\\f0\\fswiss\\fcharset0 "
        "Verdana;}}{\\colortbl\\red0\\green0\\blue0;}\\pard\\qc\\b\\fs24 CONTRAT DE LICENCE UTILISATEUR FINAL DE "
        "$$$\\b0\\par\\par \\pard\\ql\\fs20 IMPORTANT: veuillez lire attentivement le pr\\u233sent contrat avant "
        "d'installer ou d'utiliser le Logiciel.\\par\\par \\b 1. Objet.\\b0  Le pr\\u233sent contrat est conclu "
        "entre vous, personne physique (l'\\u171\\u160Utilisateur\\u160\\u187), et Quilor Software. Il r\\u233git "
        "l'utilisation du logiciel $$$, de sa documentation et de ses mises \\u224  jour (ensemble, le "
        "\\u171\\u160Logiciel\\u160\\u187). En installant, en copiant ou en utilisant le Logiciel, vous acceptez "
        "sans r\\u233serve les conditions du pr\\u233sent contrat. Si vous ne les acceptez pas, n'installez "
        "pas le Logiciel et n'en faites aucun usage.\\par\\par \\b 2. Licence accord\\u233e.\\b0  Quilor Software "
        "vous conc\\u232de une licence personnelle, non exclusive et non transf\\u233rable d'utilisation du "
        "Logiciel, pour vos besoins propres. Le Logiciel est conc\\u233d\\u233  sous licence et non vendu. "
        "Vous pouvez:\\par - installer et utiliser le Logiciel sur les ordinateurs dont vous \\u234tes "
        "l'utilisateur principal;\\par - faire une copie du Logiciel \\u224  des fins de sauvegarde "
        "uniquement.\\par\\par \\b 3. Restrictions.\\b0  Sauf dans la mesure o\\u249  la loi applicable "
        "l'autorise express\\u233ment, vous ne pouvez pas:\\par - louer, pr\\u234ter, vendre, sous-licencier ou "
        "distribuer le Logiciel;\\par - mettre le Logiciel \\u224  la disposition de tiers par un "
        "r\\u233seau;\\par - d\\u233compiler, d\\u233sassembler ou modifier le Logiciel, ni en cr\\u233er une "
        "\\u339uvre d\\u233riv\\u233e;\\par - retirer ou modifier les mentions de propri\\u233t\\u233  qu'il "
        "comporte.\\par\\par \\b 4. Propri\\u233t\\u233  intellectuelle.\\b0  Le Logiciel, son code, ses images et "
        "sa documentation sont prot\\u233g\\u233s par les lois sur le droit d'auteur et par les trait\\u233s "
        "internationaux. Quilor Software conserve tous les droits qui ne vous sont pas express\\u233ment "
        "accord\\u233s par le pr\\u233sent contrat.\\par\\par \\b 5. Vos donn\\u233es et votre mot de passe.\\b0  "
        "Le Logiciel enregistre vos donn\\u233es sous forme chiffr\\u233e sur votre ordinateur uniquement. "
        "Elles sont prot\\u233g\\u233es par le mot de passe ma\\u238tre que vous choisissez. Quilor Software ne "
        "conna\\u238t pas ce mot de passe, ne le conserve pas et ne peut ni le retrouver ni d\\u233chiffrer "
        "vos donn\\u233es \\u224  votre place: s'il est perdu, vos donn\\u233es sont perdues. Il vous "
        "appartient:\\par - de choisir un mot de passe solide et de le garder secret;\\par - d'effectuer "
        "r\\u233guli\\u232rement des copies de sauvegarde de vos donn\\u233es;\\par - de conserver avec soin les "
        "exportations et les impressions, qui contiennent vos donn\\u233es en clair.\\par\\par \\b 6. Mises "
        "\\u224  jour.\\b0  Si vous l'autorisez, le Logiciel consulte le serveur de Quilor Software pour "
        "savoir si une nouvelle version existe. Cette recherche transmet uniquement le num\\u233ro de version "
        "du Logiciel et la version de votre syst\\u232me d'exploitation; aucune de vos donn\\u233es n'est "
        "transmise. Les mises \\u224  jour sont r\\u233gies par le pr\\u233sent contrat, sauf si elles sont "
        "accompagn\\u233es d'un autre contrat.\\par\\par \\b 7. Absence de garantie.\\b0  Le Logiciel est fourni "
        "\\u171\\u160en l'\\u233tat\\u160\\u187, sans garantie d'aucune sorte, expresse ou implicite, notamment "
        "quant \\u224  sa qualit\\u233  marchande, \\u224  son ad\\u233quation \\u224  un usage particulier ou "
        "\\u224  l'absence d'erreurs. Vous assumez l'ensemble des risques li\\u233s \\u224  son "
        "utilisation.\\par\\par \\b 8. Limitation de responsabilit\\u233.\\b0  Dans toute la mesure permise par "
        "la loi applicable, Quilor Software ne pourra en aucun cas \\u234tre tenue responsable des dommages "
        "directs ou indirects, y compris la perte de donn\\u233es, la perte de b\\u233n\\u233fices ou "
        "l'interruption d'activit\\u233, r\\u233sultant de l'utilisation ou de l'impossibilit\\u233  d'utiliser "
        "le Logiciel, m\\u234me si elle a \\u233t\\u233  avertie de la possibilit\\u233  de tels "
        "dommages.\\par\\par \\b 9. S\\u233curit\\u233.\\b0  Aucun logiciel ne peut garantir une s\\u233curit\\u233  "
        "absolue. La protection de vos donn\\u233es d\\u233pend aussi de celle de votre ordinateur: tenez "
        "votre syst\\u232me \\u224  jour, prot\\u233gez-le contre les logiciels malveillants et verrouillez "
        "votre session lorsque vous vous absentez. Le Logiciel peut effacer le presse-papiers et se fermer "
        "apr\\u232s une p\\u233riode d'inactivit\\u233; ces options r\\u233duisent les risques sans les "
        "supprimer.\\par\\par \\b 10. Assistance.\\b0  Quilor Software peut, sans y \\u234tre tenue, fournir une "
        "assistance pour le Logiciel. Une telle assistance ne modifie pas le pr\\u233sent contrat.\\par\\par \\b "
        "11. R\\u233siliation.\\b0  Le pr\\u233sent contrat prend effet d\\u232s votre premi\\u232re utilisation "
        "du Logiciel et reste en vigueur jusqu'\\u224  sa r\\u233siliation. Il est r\\u233sili\\u233  de plein "
        "droit si vous n'en respectez pas les conditions. Vous devez alors cesser d'utiliser le Logiciel et "
        "en d\\u233truire toutes les copies.\\par\\par \\b 12. Contr\\u244le des exportations.\\b0  Le Logiciel "
        "contient des fonctions de chiffrement. Vous vous engagez \\u224  respecter les lois et "
        "r\\u232glements qui encadrent l'exportation, l'importation et l'utilisation de tels logiciels dans "
        "votre pays.\\par\\par \\b 13. Droit applicable.\\b0  Le pr\\u233sent contrat est r\\u233gi par le droit "
        "fran\\u231ais, sous r\\u233serve des dispositions imp\\u233ratives prot\\u233geant le "
        "consommateur.\\par\\par \\b 14. Dispositions g\\u233n\\u233rales.\\b0  Le pr\\u233sent contrat constitue "
        "l'int\\u233gralit\\u233  de l'accord entre vous et Quilor Software au sujet du Logiciel. Si l'une de "
        "ses clauses est d\\u233clar\\u233e nulle, les autres restent en vigueur.\\par\\par \\pard\\qc\\fs20 $$$ "
        "est une marque de Quilor Software.\\par Pour toute question concernant ce contrat, \\u233crivez \\u224 "
        " Quilor Software.\\par \\par Merci d'avoir choisi nos produits.\\par Quilor Software\\par}");
}

} // namespace

// Menu bar

QString Cons_File() {
    // QT_TRANSLATE_NOOP yields just the key at run time; its use is to let lupdate find it.
    // lupdate reads the source, not values, so context and key must be written out as literals
    // here and can't be moved into a shared constant or a helper. The compiler doesn't check that
    // the key matches the function's name.
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_File"), QStringLiteral("Fichier"));
}
QString Cons_Add() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Add"), QStringLiteral("Ajouter"));
}
QString Cons_Edit() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Edit"), QStringLiteral("Modifier"));
}
QString Cons_Duplicate() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Duplicate"), QStringLiteral("Dupliquer"));
}
QString Cons_Del() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Del"), QStringLiteral("Supprimer"));
}
// The French wording keeps the English word, and the " ..." that announces a further step is part
// of the string, so whoever builds the menu must not add another. Restore and Export carry it the
// same way.
QString Cons_Backup() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Backup"), QStringLiteral("Backup ..."));
}
QString Cons_Restore() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Restore"), QStringLiteral("Restore ..."));
}
QString Cons_Export() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Export"), QStringLiteral("Exporter ..."));
}
QString Cons_Print() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Print"), QStringLiteral("Imprimer"));
}
QString Cons_Save() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Save"), QStringLiteral("Enregistrer"));
}
// This is the command's own label; the notice that the program is about to close by itself after
// failed logins is Cons_LoginErrorQuit.
QString Cons_Quit() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Quit"), QStringLiteral("Quitter"));
}
// Names the Edit menu, with cut, copy and paste below it. Cons_Edit, close in name, is the command
// that changes a record ("Modifier"), so the two can't stand in for each other.
QString Cons_Edition() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Edition"), QStringLiteral("Edition"));
}
QString Cons_Cut() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Cut"), QStringLiteral("Couper"));
}
QString Cons_Copy() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Copy"), QStringLiteral("Copier"));
}
QString Cons_Paste() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Paste"), QStringLiteral("Coller"));
}
// Accented letters are typed directly in these literals, so the file has to stay in UTF-8 and be
// compiled as such; otherwise the UTF-16 data that QStringLiteral builds at compile time would
// hold the wrong characters.
QString Cons_SelAll() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SelAll"), QStringLiteral("Tout Sélectionner"));
}
QString Cons_Settings() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Settings"), QStringLiteral("Préférences"));
}
QString Cons_Windows() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Windows"), QStringLiteral("Fenêtre"));
}
// This and the zoom text below follow the wording of the Mac's Window menu, where placing a window
// in the Dock means minimising it.
QString Cons_Dock() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Dock"), QStringLiteral("Placer dans le Dock"));
}
QString Cons_Zoom() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Zoom"), QStringLiteral("Réduire/agrandir"));
}
// The two full-screen texts name what the command will do, not the present state: ON suits a
// window that is not full screen yet, OFF one that already is. Swapping them would offer the user
// the state he is in.
QString Cons_FullScreenON() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_FullScreenON"), QStringLiteral("Activer le mode plein écran"));
}
QString Cons_FullScreenOFF() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_FullScreenOFF"), QStringLiteral("Quitter le mode plein écran"));
}
QString Cons_Help() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Help"), QStringLiteral("Aide"));
}
// The product's name is written into the sentence, unlike in the licence agreement, where a
// placeholder stands for it. A change of name therefore has to reach every such text here and its
// translations.
QString Cons_About() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_About"), QStringLiteral("A propos de QV Corvane"));
}
QString Cons_WebSite() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WebSite"), QStringLiteral("Quilor Software sur le Web"));
}
// The apostrophe is the typographic one, written as an escape, while the other texts use the plain
// '. A comparison or search over the texts must not take the two for the same character.
QString Cons_HelpItem() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_HelpItem"), QStringLiteral("Guide de l\u2019utilisateur"));
}

// Record kinds and record fields

QString Cons_AllData() {
    // Stands beside the four record kinds that follow as the choice that covers them all; it is
    // not a kind of its own.
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AllData"), QStringLiteral("Toutes les données"));
}
QString Cons_Passwords() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Passwords"), QStringLiteral("Mots de passe"));
}
QString Cons_CreditCards() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CreditCards"), QStringLiteral("Cartes de crédit"));
}
QString Cons_SoftwareLicenses() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SoftwareLicenses"), QStringLiteral("Licences de logiciel"));
}
QString Cons_SecureNotes() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SecureNotes"), QStringLiteral("Notes sécurisées"));
}
// The record's heading. The label for the user name is Cons_Name, whose key is easily mistaken for
// this one.
QString Cons_Designation() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Designation"), QStringLiteral("Désignation"));
}
// Reads "user name", in spite of the short key: a translation made from the key alone would miss
// that it labels the account's login and not the record.
QString Cons_Name() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Name"), QStringLiteral("Nom d'utilisateur"));
}
QString Cons_Pass() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Pass"), QStringLiteral("Mot de passe"));
}
QString Cons_URL() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_URL"), QStringLiteral("Site Internet"));
}
QString Cons_Remark() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Remark"), QStringLiteral("Remarque"));
}
QString Cons_CardNo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CardNo"), QStringLiteral("Numéro de carte"));
}
QString Cons_CardCVV() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CardCVV"), QStringLiteral("Code de sécurité (CVV)"));
}
QString Cons_CardPIN() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CardPIN"), QStringLiteral("Code PIN"));
}
QString Cons_LicenseNo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LicenseNo"), QStringLiteral("Numéro de licence"));
}
QString Cons_DataType() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_DataType"), QStringLiteral("Type de données"));
}
// Ends in "le", ready for a date to follow. There is no placeholder, so a translation has to be
// worded so that the date can still come last.
QString Cons_Modified() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Modified"), QStringLiteral("Modifié le"));
}

// Main window, detail panel and record editor

QString Cons_Search() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Search"), QStringLiteral("Rechercher"));
}
QString Cons_Found() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Found"), QStringLiteral("Trouvé"));
}
QString Cons_OpenURL() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_OpenURL"), QStringLiteral("Ouvrir le lien URL"));
}
// Fills the detail panel while no record is selected; it is an instruction to the user, not a
// label, and so is a full sentence.
QString Cons_SelectItem() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SelectItem"),
                QStringLiteral("Sélectionnez un élément pour voir le détail"));
}
// Heading for a new record; Cons_EditData below is its counterpart for one that exists already.
// They are separate from the shorter menu commands Cons_Add and Cons_Edit.
QString Cons_AddNew() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AddNew"), QStringLiteral("Ajouter un nouvel enregistrement"));
}
QString Cons_EditData() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_EditData"),
                QStringLiteral("Modifier les données de l'enregistrement"));
}
// Offers two ways out of a clash: edit the record that is there or give this one another name. The
// second holds only as long as the name is part of what makes two records the same, so a change to
// that rule has to reach this text.
QString Cons_AddExistAccount() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AddExistAccount"),
                QStringLiteral(
                    "Cet enregistrement existe déjà, veuillez modifier l'enregistrement existant ou changer le nom."));
}

// Message dialog

QString Cons_Yes() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Yes"), QStringLiteral("Oui"));
}
QString Cons_No() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_No"), QStringLiteral("Non"));
}
QString Cons_Cancel() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Cancel"), QStringLiteral("Annuler"));
}
QString Cons_OK() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_OK"), QStringLiteral("OK"));
}
// Asked as a yes-or-no question, so the buttons beside it have to be Cons_Yes and Cons_No or mean
// the same; "OK" would not answer it.
QString Cons_DelInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_DelInfo"),
                QStringLiteral("Voulez-vous vraiment supprimer ces données?"));
}
// Message texts mostly come in pairs: a short headline under one key, and the explanation under
// the same key with "Info" added. A change to one half should be read together with the other.
QString Cons_SaveModif() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SaveModif"), QStringLiteral("Modifications non sauvegardées!"));
}
// The question is whether to save before quitting, not whether to quit. "Oui" therefore has to
// mean save, and a button wired the other way round would lose the changes.
QString Cons_SaveModifInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_SaveModifInfo"),
                QStringLiteral("Certaines modifications n'ont pas été enregistrées, voulez-vous les sauvegarder avant "
                               "de quitter l'application?"));
}
QString Cons_ExportData() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ExportData"), QStringLiteral("Exporter les données non chiffrées!"));
}
// Tells the user that the CSV file holds the records shown, as narrowed by the search, with
// passwords in clear. The export has to keep to that same set, or the consent given here covers
// something else. The \n sets the question apart from the warning.
QString Cons_ExportDataInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ExportDataInfo"),
                QStringLiteral("Un fichier CSV contenant les données affichées (selon votre recherche) y compris les "
                               "mots de passe en clair, va être créé!\nVoulez-vous réellement exporter ces données?"));
}
QString Cons_PrintData() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_PrintData"), QStringLiteral("Imprimez des données non cryptées!"));
}
// Makes the same statement for printing as Cons_ExportDataInfo makes for the CSV file: the records
// on display, passwords in clear text. The set of records printed has to agree with it.
QString Cons_PrintDataInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_PrintDataInfo"),
                QStringLiteral("Toutes les données affichées (selon votre recherche), y compris tous les mots de passe "
                               "en texte clair, seront imprimées!\nÊtes-vous sûr de vouloir imprimer ces données?"));
}
QString Cons_RestoreOldDB() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_RestoreOldDB"),
                QStringLiteral("Voulez-vous récupérer les données de l'ancienne version?"));
}
// Says what a yes to Cons_RestoreOldDB will do: the old data is copied into the new database. The
// wording promises a copy, so it says nothing of the old file being removed.
QString Cons_RestoreOldDBInfo() {
    return text(
        QT_TRANSLATE_NOOP("Globale", "Cons_RestoreOldDBInfo"),
        QStringLiteral(
            "Les données d'une ancienne version ont été trouvées et seront copiées dans la nouvelle base de données."));
}
QString Cons_CheckError() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CheckError"),
                QStringLiteral("Erreur dans la structure de la base de données!"));
}
// Speaks of a database whose content changed since the last save, which is a different case from a
// wrong password (Cons_LoginErrorInfo). The user is asked to check his data, so the text supposes
// that there is data to look at.
QString Cons_CheckErrorInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CheckErrorInfo"),
                QStringLiteral("Le contenu de la base de données a été modifié depuis la dernière sauvegarde. Vérifiez "
                               "l'exactitude de vos données et déterminez ce qui a causé ce problème."));
}
QString Cons_DamagedKept() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_DamagedKept"),
                QStringLiteral("La base de données endommagée a été mise de côté."));
}
// "$$" stands alone on the last line, after the colon, where the kept file's path belongs; a
// translation has to carry it too. The sentence also says that only the user can read that file, a
// statement the code that sets the file aside must make true.
QString Cons_DamagedKeptInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_DamagedKeptInfo"),
                QStringLiteral("Avant d'enregistrer, le fichier endommagé a été conservé tel quel, lisible par vous "
                               "seul:\n$$"));
}
// The wrong-password message is cut into parts: this one states the error, then either
// Cons_LoginErrorDetail invites another try or Cons_LoginErrorQuit announces that the program
// closes. The last two contradict each other and don't belong in one message.
QString Cons_LoginErrorInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LoginErrorInfo"),
                QStringLiteral("Désolé, vous avez entré un mot de passe incorrect."));
}
QString Cons_LoginErrorDetail() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LoginErrorDetail"),
                QStringLiteral("Essayez d'entrer vos données à nouveau."));
}
QString Cons_LoginErrorQuit() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LoginErrorQuit"), QStringLiteral("L'application va quitter."));
}
QString Cons_AlreadyRunning() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AlreadyRunning"), QStringLiteral("QV Corvane est déjà ouvert."));
}
// One of three texts with the same opening and a different cause. Here it is the process limit of
// the user's account, so the advice is to close any other programs or have that limit raised.
QString Cons_TooFewThreads() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_TooFewThreads"),
                QStringLiteral("QV Corvane ne peut pas démarrer: le système lui refuse les fils d'exécution dont il a "
                               "besoin pour afficher ses fenêtres, car la limite de processus de votre compte est "
                               "atteinte. Fermez d'autres programmes ou demandez à votre administrateur de relever "
                               "cette limite, puis ouvrez QV Corvane à nouveau."));
}
// The limit here belongs to the control group, not to the account. The advice differs accordingly:
// closing programs helps only if they run in the same group.
QString Cons_TooFewThreadsTaskLimit() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_TooFewThreadsTaskLimit"),
                QStringLiteral("QV Corvane ne peut pas démarrer: le système lui refuse les fils d'exécution dont il a "
                               "besoin pour afficher ses fenêtres, car la limite de tâches de son groupe de contrôle "
                               "est atteinte. Fermez d'autres programmes de ce groupe ou demandez à votre "
                               "administrateur de relever cette limite, puis ouvrez QV Corvane à nouveau."));
}
// Used when no known limit explains the refusal. It therefore offers possible causes, with
// "peut-être", instead of naming one, and sends the administrator to look for the cause instead of
// raising a limit.
QString Cons_TooFewThreadsRefused() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_TooFewThreadsRefused"),
                QStringLiteral("QV Corvane ne peut pas démarrer: le système lui refuse les fils d'exécution dont il a "
                               "besoin pour afficher ses fenêtres, alors qu'aucune limite connue n'est atteinte: la "
                               "mémoire ou les fils d'exécution du système sont peut-être épuisés, ou une limite hors "
                               "de vue, celle d'un conteneur par exemple, est atteinte. Fermez d'autres programmes ou "
                               "demandez à votre administrateur d'en chercher la cause, puis ouvrez QV Corvane à "
                               "nouveau."));
}
QString TooFewThreadsText(PaintingThreads::LimitMet met) {
    // There is no default label, so a compiler that warns about unhandled enumerators will point
    // here when LimitMet gains one.
    switch (met) {
    // The account's limit on processes counts threads as well on Linux, which is why a text about
    // refused threads speaks of it.
    case PaintingThreads::LimitMet::ProcessLimit:
        return Cons_TooFewThreads();
    case PaintingThreads::LimitMet::ControlGroup:
        return Cons_TooFewThreadsTaskLimit();
    // Leaves the switch for the return below instead of returning here, so that the function has
    // one last return for whatever is not matched above.
    case PaintingThreads::LimitMet::Unknown:
        break;
    }
    // Reached for Unknown, and also for a value outside the named enumerators, such as one cast
    // from an integer. The general text fits both, because it claims no particular cause.
    return Cons_TooFewThreadsRefused();
}
QString Cons_LinkNotOpened() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LinkNotOpened"), QStringLiteral("Le lien ne peut pas être ouvert."));
}
// Gives the cause as no desktop program being set to open links, and leaves the user a way on:
// copy the address into a browser of his own. It would mislead as the explanation for a malformed
// link.
QString Cons_LinkNotOpenedInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_LinkNotOpenedInfo"),
                QStringLiteral("Aucun programme du bureau n'ouvre les liens: installez un navigateur web, ou copiez "
                               "l'adresse dans le vôtre."));
}
QString Cons_FileListRefused() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_FileListRefused"),
                QStringLiteral("La liste des fichiers ne peut pas être affichée."));
}
// Speaks of "the window that follows", so it must be shown before the file dialog opens, not over
// it or afterwards. It also tells the user that a typed path still works while the list stays
// empty, which the dialogs have to honour.
QString Cons_FileListRefusedInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_FileListRefusedInfo"),
                QStringLiteral("Le système refuse à QV Corvane le fil d'exécution qui remplit la liste: la fenêtre "
                               "qui suit la montre vide. Vous pouvez y taper le chemin du fichier; fermez d'autres "
                               "programmes pour retrouver la liste."));
}

// Login and first-run windows

QString Cons_Welcome() {
    // Has the same French wording as Cons_WelcomeInstall under another key. Keeping the two apart
    // lets a translation greet a returning user and a first-time one differently.
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Welcome"), QStringLiteral("Bienvenue dans QV Corvane"));
}
QString Cons_Login() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Login"),
                QStringLiteral("Veuillez vous identifier en entrant ci-dessous votre mot de passe."));
}
QString Cons_NewPass() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_NewPass"), QStringLiteral("Nouveau mot de passe"));
}
QString Cons_Confirm() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Confirm"), QStringLiteral("Confirmation"));
}
// The space at the start belongs to the text and keeps the words off the box they label. The other
// check box labels in the login and settings windows begin the same way, so trimming or
// translating one without it would set it out of line.
QString Cons_ShowPass() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ShowPass"), QStringLiteral(" Afficher les mots de passe"));
}
QString Cons_WelcomeInstall() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WelcomeInstall"), QStringLiteral("Bienvenue dans QV Corvane"));
}
// The paragraphs are parted by two \r, where other texts use \n. Code that splits or measures
// these texts by line has to know both characters.
QString Cons_InstallInfo() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_InstallInfo"),
                QStringLiteral("Veuillez suivre les instructions affichées afin d'installer ce "
                               "logiciel.\r\rSélectionnez la langue de votre choix pour l'installation. La langue "
                               "pourra être modifiée à tout moment dans le logiciel QV Corvane."));
}
QString Cons_Next() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Next"), QStringLiteral("Suivant"));
}
QString Cons_Back() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Back"), QStringLiteral("Retour"));
}
QString Cons_ConditionsOK() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ConditionsOK"), QStringLiteral(" J'accepte les conditions"));
}
// The French agreement is passed as the second argument, so its string is made at each call
// whatever the lookup answers. A translated agreement takes the same path to the caller and so has
// to be RTF as well, with the same "$$$" marks.
QString Cons_QVLicense() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_QVLicense"), frenchAgreement());
}
// The bounds 4 and 64 are written into the sentence and not filled in. If the accepted password
// length changes, this text and its translations have to change with it: the user chooses by what
// he reads here.
QString Cons_UserPass() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_UserPass"),
                QStringLiteral("Veuillez indiquer ci-dessous un mot de passe ou une phrase secrète afin de protéger "
                               "vos données. Le mot de passe doit être compris entre 4 et 64 caractères."));
}
// The escape is \r alone; the "il" after it starts the second line of the sentence. A blank put
// between them would show as an indent on that line.
QString Cons_UserPass2() {
    return text(
        QT_TRANSLATE_NOOP("Globale", "Cons_UserPass2"),
        QStringLiteral(
            "ATTENTION: N'oubliez pas ce mot de passe, \ril vous sera demandé à chaque démarrage du logiciel!"));
}
// "Lisible" makes the text fit two cases: no database at all, and one that is there but can't be
// read. It comes before the password is chosen, as its last sentence refers to the step that
// follows.
QString Cons_NoDBFound() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_NoDBFound"),
                QStringLiteral(
                    "Aucune base de données lisible n'a été trouvée!\n\nUne nouvelle base de données sera créée "
                    "automatiquement dans votre profil. Celle-ci est cryptée et ne sera lisible que par votre mot de "
                    "passe (ou phrase secrete). N'oubliez pas votre mot de passe que vous indiquerez à cette étape!"));
}
QString Cons_Copyright() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Copyright"),
                QStringLiteral("Copyright \u00a9 2010-2026 Quilor Software"));
}
QString Cons_AllRights() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AllRights"), QStringLiteral("Tous droits réservés."));
}

// Settings window

QString Cons_Options() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Options"), QStringLiteral("Options"));
}
// Heading for the double-click setting; Cons_GoToEdition is a choice under it and makes sense only
// when read after it.
QString Cons_DoubleClick() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_DoubleClick"), QStringLiteral("Double-clic sur une position"));
}
QString Cons_GoToEdition() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_GoToEdition"), QStringLiteral("Passer en mode édition"));
}
QString Cons_InfoPass() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_InfoPass"), QStringLiteral(" Afficher le mot de passe dans l'info"));
}
// 'TABCopy' is the function's name and stays untranslated. The sentence gives the order, name
// first and then password, which the copying has to follow.
QString Cons_CopyTAB() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CopyTAB"),
                QStringLiteral(" Fonction 'TABCopy' pour copier le nom et le mot de passe dans le presse-papiers"));
}
// The two minutes are part of the wording, so the idle timer behind this option must use the same
// length; neither takes it from the other here.
QString Cons_AppQuit() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AppQuit"),
                QStringLiteral(" Quitter l'application si inactive depuis 2 min."));
}
// A separate option from Cons_AppQuit despite the nearly equal key: this one closes the program
// after a login has been used, the other after a time without activity.
QString Cons_AppQuit1() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_AppQuit1"), QStringLiteral(" Quitter l'application après un login"));
}
QString Cons_CheckUpdate() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_CheckUpdate"),
                QStringLiteral(" Recherche automatiquement des mises à jour"));
}
QString Cons_WinDrag() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinDrag"),
                QStringLiteral(" Fenêtre séparée pour glisser-déposer le nom et le mot de passe"));
}
QString Cons_UpgradeTitle() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_UpgradeTitle"), QStringLiteral("Rechercher des mises à jour"));
}

// Restore window

QString Cons_WinRestoreTitle() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreTitle"),
                QStringLiteral("Récupération des données du fichier Restore."));
}
// Describes both outcomes in one text: by default only records that are absent are added, and with
// the option ticked the present data is replaced. It says "ci-dessous", so the Cons_ReplaceAll box
// has to be placed under it.
QString Cons_WinRestoreDetail() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreDetail"),
                QStringLiteral("Les données manquantes vont être ajoutées. Si vous cocher l'option ci-dessous, toutes "
                               "vos données actuelles seront remplacées par celles du fichier sélectionné!"));
}
// Ticking this discards the user's present records in favour of the file's, so the box should
// start unticked to agree with the default that Cons_WinRestoreDetail describes.
QString Cons_ReplaceAll() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ReplaceAll"), QStringLiteral(" Remplacer toutes les données"));
}
QString Cons_WinRestoreTitle1() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreTitle1"),
                QStringLiteral("Mot de passe d'ouverture du fichier incorrect."));
}
// A backup may have been made under another password than today's. The text tells the user that
// his current one was tried on the file and failed, so it belongs after that attempt, beside a
// field for the file's own password.
QString Cons_WinRestoreDetail1() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreDetail1"),
                QStringLiteral("Votre mot de passe actuel ne permet pas d'ouvrir le fichier sélectionné! Veuillez "
                               "saisir le mot de passe correspondant."));
}
QString Cons_WinRestoreTitle3() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreTitle3"), QStringLiteral("Félicitations!"));
}
// Ends in a space that is part of the string, so text can be added straight after it; code that
// compares or measures it has to count that space.
QString Cons_WinRestoreDetail3() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_WinRestoreDetail3"),
                QStringLiteral("Vos données ont été récupérées avec succès. "));
}

// Update check and update window

QString Cons_UpgradeOk() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_UpgradeOk"), QStringLiteral("QV Corvane est à jour"));
}
// The explanation under the Cons_UpgradeOk headline. It states that the check succeeded and found
// nothing, so a check that failed needs Cons_UpgradeError instead.
QString Cons_UpgradeOkMSG() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_UpgradeOkMSG"),
                QStringLiteral("Il n'y a pas de mises à jour disponibles pour le moment."));
}
QString Cons_NewUpgrade() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_NewUpgrade"), QStringLiteral("Nouvelle mise à jour disponible"));
}
// "$$" marks where the version number goes and has to survive translation. The agreement's mark is
// one sign longer: replacing "$$" there would turn "$$$" into the new text followed by a stray
// "$", so the two kinds of text can't share one replacement.
QString Cons_ActualVersion() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ActualVersion"),
                QStringLiteral("Vous utilisez actuellement la version $$"));
}
QString Cons_Install() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Install"), QStringLiteral("Installer"));
}
QString Cons_Downloading() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Downloading"),
                QStringLiteral("Téléchargement de la mise à jour ..."));
}
// Speaks of the search for updates and blames the connection; it does not say that a download
// already begun was broken off.
QString Cons_UpgradeError() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_UpgradeError"),
                QStringLiteral("La recherche de mises à jour a échoué. Vérifiez votre connexion à Internet et "
                               "réessayez plus tard."));
}

// About box, drag window and printed report

QString Cons_ContratLicense() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_ContratLicense"), QStringLiteral("Contrat de licence"));
}
QString Cons_DragDrop() {
    return text(
        QT_TRANSLATE_NOOP("Globale", "Cons_DragDrop"),
        QStringLiteral("Glissez et déposez votre nom d'utilisateur et mot de passe dans les champs appropriés."));
}
QString Cons_MyData() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_MyData"), QStringLiteral("Mes données QV Corvane"));
}
// Like Cons_Modified, ends in "le" with no placeholder, so the date of printing has to be added
// after it.
QString Cons_Report() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Report"), QStringLiteral("Rapport imprimé le"));
}
// Only the word itself; the number is added by whoever prints the page, and its place after the
// word is therefore fixed for all languages.
QString Cons_Page() {
    return text(QT_TRANSLATE_NOOP("Globale", "Cons_Page"), QStringLiteral("Page"));
}

} // namespace Globale
