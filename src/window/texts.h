#pragma once

#include <array>
#include <string_view>

// Every text the user reads, exactly as it is shown.
namespace zumaro::texts {

// The title of a message box shown without one.
inline constexpr std::u16string_view kApplicationTitle = u"Zumaro";
inline constexpr std::u16string_view kFormCaption = u"Zumaro 100 Pelmira 2002";
inline constexpr std::u16string_view kText1Tooltip = u"Double-Clic pour convertir";

inline constexpr std::u16string_view kAutomationPrefix = u"@]}";

inline constexpr std::u16string_view kCaptionKill = u"&Kill";
inline constexpr std::u16string_view kCaptionUnkill = u"Un&Kill";
inline constexpr std::u16string_view kCaptionOptions = u"&Options";
inline constexpr std::u16string_view kCaptionAscii = u"Texte &ASCII pour courriel (’ « » œ € …)";
inline constexpr std::u16string_view kCaptionAide = u"&?";
inline constexpr std::u16string_view kCaptionManuel = u"&Manuel";
inline constexpr std::u16string_view kCaptionAbout = u"&A propos";
// The system would not change the command's caption: its reason follows.
inline constexpr std::u16string_view kCaptionNotChanged = u"Le menu KILL n'a pas pu être mis à jour : ";
// The system would not check or uncheck the option's menu item: its reason follows.
inline constexpr std::u16string_view kAsciiCheckNotChanged =
    u"Le menu Options n'a pas pu être mis à jour (l'option Texte ASCII suit pourtant votre choix) : ";

// The mail-safe option's setting: its value goes between the start and the end.
inline constexpr std::u16string_view kAsciiSettingStart = u"La valeur ASCII « ";
inline constexpr std::u16string_view kAsciiSettingUnknown =
    u" » sous [ZUMARO] n'est ni 1 ni 0 : Zumaro convertit sans l'option Texte ASCII. Le menu Options la met en "
    u"marche.";
// The store refused the option: its reason follows.
inline constexpr std::u16string_view kCannotSaveAscii =
    u"L'option Texte ASCII n'a pas pu être enregistrée (elle vaut jusqu'à la fermeture de Zumaro) : ";

inline constexpr std::u16string_view kNothingToConvertPrompt =
    u"Sélectionnez d'abord un texte das votre messagerie puis COPIEZ le par CTRL+C";
inline constexpr std::u16string_view kNothingToConvertTitle = u"DESOLE JE N'AI RIEN A TRAITER, CHER MAITRE ADORE";
inline constexpr std::u16string_view kCommandFailureTitle = u"BOUTON CMD1";
inline constexpr std::u16string_view kUnknownFailure = u"Erreur inattendue";
inline constexpr std::u16string_view kOwnerSilent = u"Le programme qui a copié le texte ne le transmet pas.";
inline constexpr std::u16string_view kOwnerStopped =
    u"Le programme qui a copié le texte a cessé de le transmettre en cours de route.";
inline constexpr std::u16string_view kClipboardUnreadable = u"Le presse-papiers ne peut pas être lu.";
inline constexpr std::u16string_view kTextTooLarge = u"Le texte copié est trop grand pour Zumaro.";
inline constexpr std::u16string_view kCompositorGone =
    u"Le compositeur Wayland a fermé la connexion : Zumaro s'arrête.";
inline constexpr std::u16string_view kTextCut =
    u"\r\n[…] (texte trop long pour être montré en entier : le presse-papiers le garde entier)";
inline constexpr std::u16string_view kCannotStart = u"Zumaro ne peut pas démarrer : ";
inline constexpr std::u16string_view kClipboardBusy = u"Le presse-papiers est occupé par un autre programme : ";
inline constexpr std::u16string_view kCannotSavePlacement = u"La position de la fenêtre n'a pas pu être enregistrée : ";
inline constexpr std::u16string_view kFormattingLost =
    u"Le texte d'origine est remis, mais sans sa mise en forme (gras, liens, images) : elle n'a pas pu être "
    u"gardée.";
inline constexpr std::u16string_view kWriteRefused =
    u"Le presse-papiers a refusé le texte : il garde ce qu'il contenait avant.";

// Converting the selection in place: told without a box, so that the focus stays where the text is.
inline constexpr std::u16string_view kNothingSelected =
    u"Zumaro n'a trouvé aucun texte sélectionné : rien n'a été remplacé, le presse-papiers est inchangé.";
// Why the clipboard could not be kept follows: nothing is converted then.
inline constexpr std::u16string_view kClipboardNotKept =
    u"Le presse-papiers n'a pas pu être gardé, le texte sélectionné n'est donc pas converti : ";
inline constexpr std::u16string_view kClipboardTooLarge = u"son contenu est trop grand ou n'a pas pu être lu.";
// Why it could not be put back follows.
inline constexpr std::u16string_view kClipboardNotGivenBack = u"Le presse-papiers n'a pas pu être remis comme avant : ";
inline constexpr std::u16string_view kFormatsNotWritable = u"ce presse-papiers ne peut pas reprendre tous ses formats.";
inline constexpr std::u16string_view kSelectionTooLarge =
    u"Le texte sélectionné est trop grand pour être remplacé sur place : copiez-le et utilisez le menu KILL (ALT+K).";
inline constexpr std::u16string_view kSelectionNotTaken =
    u"Le serveur X n'a pas laissé Zumaro offrir le texte converti : rien n'a été remplacé.";
inline constexpr std::u16string_view kClipboardNotTaken = u"le serveur X ne l'a pas rendu à Zumaro.";
// GNOME lends its keyboard for Wayland windows once the user agrees, through its portal.
inline constexpr std::u16string_view kKeyboardRefusedByUser =
    u"Sans votre accord pour taper dans vos programmes, Zumaro n'a rien remplacé : le presse-papiers est inchangé.";
// The portal's reason goes between the two.
inline constexpr std::u16string_view kKeyboardNotLent = u"Le bureau n'a pas prêté son clavier à Zumaro (";
inline constexpr std::u16string_view kKeyboardNotLentEnd =
    u") : rien n'a été remplacé, le presse-papiers est inchangé.";
// The reason when the user left the desktop's question unanswered.
inline constexpr std::u16string_view kKeyboardNotAnswered = u"pas de réponse";
inline constexpr std::u16string_view kCompositorDidNotTake =
    u"Le compositeur n'a pas pris le texte converti : rien n'a été remplacé.";
inline constexpr std::u16string_view kCompositorRefusedKeys =
    u"Le compositeur Wayland n'a pas pris les touches de Zumaro (Ctrl+Inser, Maj+Inser) : rien n'a été remplacé.";
inline constexpr std::u16string_view kSelectionNotOffered =
    u"La conversion du texte sélectionné n'est pas encore offerte sur ce bureau : copiez le texte et utilisez "
    u"le menu KILL (ALT+K).";

// Converting the selection in place on Windows; the system's reason follows the last two.
inline constexpr std::u16string_view kFocusedProgramAbove =
    u"Le programme qui a le focus tourne en administrateur : Windows ne laisse pas Zumaro y copier ni y coller, "
    u"rien n'a été remplacé. Copiez le texte et utilisez le menu KILL (ALT+K).";
inline constexpr std::u16string_view kKeysNotSent =
    u"Zumaro n'a pas pu envoyer de touches au programme qui a le focus, rien n'a été remplacé : ";
inline constexpr std::u16string_view kOfferRefused =
    u"Le presse-papiers n'a pas pris le texte converti, rien n'a été remplacé : ";

// The global shortcut: the key's name, as the setting holds it, goes between the start and one of
// the ends; where the setting is kept follows.
inline constexpr std::u16string_view kShortcutStart = u"Le raccourci clavier « ";
inline constexpr std::u16string_view kShortcutTaken =
    u" » est déjà pris par un autre programme : Zumaro ne le reçoit pas. Le menu KILL (ALT+K) marche toujours.";
inline constexpr std::u16string_view kShortcutUnreadable = u" » n'est pas une touche que Zumaro connaît.";
inline constexpr std::u16string_view kShortcutAltGr =
    u" » est refusé : CTRL+ALT est AltGr sur les claviers AZERTY et QWERTZ (CTRL+ALT+E donne €).";
inline constexpr std::u16string_view kShortcutNoModifier =
    u" » est refusé : sans CTRL, ALT ni META, la touche ne servirait plus à écrire.";
inline constexpr std::u16string_view kShortcutNotOnKeyboard = u" » n'a pas de touche sur ce clavier.";
inline constexpr std::u16string_view kShortcutRefused = u" » n'a pas pu être mis en place : le serveur X l'a refusé.";
// Windows refused the hotkey: the system's reason follows.
inline constexpr std::u16string_view kShortcutRefusedByWindows = u" » n'a pas pu être mis en place : ";
// The desktop portal refused the shortcut: its reason goes between the two.
inline constexpr std::u16string_view kShortcutRefusedByPortal =
    u" » n'a pas pu être mis en place : le portail du bureau l'a refusé (";
inline constexpr std::u16string_view kShortcutRefusedByPortalEnd = u").";
// Where the user chooses another key.
inline constexpr std::u16string_view kShortcutSettingInFile =
    u" SHORTCUT sous [ZUMARO] dans PELMIRA.conf choisit une autre touche, par exemple Meta+Shift+K ; vide, "
    u"il n'y a pas de raccourci.";
inline constexpr std::u16string_view kShortcutSettingInRegistry =
    u" La valeur SHORTCUT de HKEY_CURRENT_USER\\Software\\PELMIRA\\ZUMARO choisit une autre touche, par exemple "
    u"Meta+Shift+K ; vide, il n'y a pas de raccourci.";
inline constexpr std::u16string_view kSelectionShortcutSettingInFile =
    u" SELECTIONSHORTCUT sous [ZUMARO] dans PELMIRA.conf choisit la touche qui convertit le texte sélectionné, par "
    u"exemple Meta+Ctrl+F12 ; vide, il n'y a pas de raccourci.";
inline constexpr std::u16string_view kSelectionShortcutSettingInRegistry =
    u" La valeur SELECTIONSHORTCUT de HKEY_CURRENT_USER\\Software\\PELMIRA\\ZUMARO choisit la touche qui convertit le "
    u"texte sélectionné, par exemple Meta+Ctrl+F12 ; vide, il n'y a pas de raccourci.";
// A later start of Zumaro finds the first one through a file of the user's runtime folder.
inline constexpr std::u16string_view kInstanceUnreachableStart = u"Zumaro ne peut pas créer ";
inline constexpr std::u16string_view kInstanceUnreachableEnd =
    u" : lancé une seconde fois, il ouvrira une seconde fenêtre au lieu de montrer celle-ci.";

// Zumaro.exe: a later start finds the first one through a named object of the logon session.
inline constexpr std::u16string_view kInstanceUnanswered = u"Zumaro est déjà lancé, mais sa fenêtre ne répond pas.";
// Zumaro.exe's command line: the argument not understood goes between the start and the end.
inline constexpr std::u16string_view kUnknownArgumentStart = u"Zumaro ne comprend pas « ";
inline constexpr std::u16string_view kUnknownArgumentEnd =
    u" ». Il accepte /kill, /kill-selection, /show, /ascii on, /ascii off, /autostart on et /autostart off.";
// Zumaro.exe /autostart on|off: the Run key's name follows the first three.
inline constexpr std::u16string_view kAutostartOn =
    u"Zumaro démarrera avec Windows : la valeur Zumaro est écrite sous ";
inline constexpr std::u16string_view kAutostartOff =
    u"Zumaro ne démarrera plus avec Windows : la valeur Zumaro est enlevée de ";
inline constexpr std::u16string_view kAutostartAlreadyOff =
    u"Zumaro ne démarrait pas avec Windows : il n'y a pas de valeur Zumaro sous ";
inline constexpr std::u16string_view kAutostartRunKey =
    u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kAutostartFailed = u"Le démarrage avec Windows n'a pas pu être changé : ";

inline constexpr std::array<std::u16string_view, 7> kManualLines = {
    u"Pour automatiser la Procédure",
    u"1°) Tapez @]} en tout début du message",
    u"2°) Sélectionnez le texte à convertir avec CTRL+A",
    u"3°) Copiez ce texte dans ZUMARO avec CTRL+C",
    u"4°) Recopiez le texte converti avec CTRL+V",
    u"NB: La même Manip réversible se fait avec le Menu KILL (ALT+K) et s'annule avec UNKILL (alt+K)",
    u"Le CODE @]} d'automatisation est alors ignoré",
};

inline constexpr std::u16string_view kAboutPrompt = u"Zumaro supprime simplement les accents d'un texte ouvert";
inline constexpr std::u16string_view kAboutTitleStart = u"ZUMARO Version ";
inline constexpr std::u16string_view kAboutTitleDate = u" du ";

}  // namespace zumaro::texts
