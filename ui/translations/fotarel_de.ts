<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>fotarel::EngineTexts</name>
    <message>
        <source>Finished.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>%1--&gt; No EXIF found</source>
        <translation>%1--&gt; Keine EXIF-Zeit gefunden</translation>
    </message>
    <message>
        <source>%1--&gt; Zero file size, skipping</source>
        <translation>%1--&gt; Datei ist leer, übersprungen</translation>
    </message>
    <message>
        <source>%1--&gt; File not found, skipping</source>
        <translation>%1--&gt; Datei nicht gefunden, übersprungen</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (already there, identical)</source>
        <translation>%1--&gt;%2 (schon da, gleich)</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (not copied to %3: %4)</source>
        <translation>%1--&gt;%2 (nicht nach %3 kopiert: %4)</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (not copied: %3)</source>
        <translation>%1--&gt;%2 (nicht kopiert: %3)</translation>
    </message>
    <message>
        <source>%1--&gt; %2</source>
        <translation>%1--&gt; %2</translation>
    </message>
    <message>
        <source>The input folder %1 does not exist</source>
        <translation>Der Eingabeordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>Cannot read the input folder %1: %2</source>
        <translation>Der Eingabeordner %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>Cannot read the folder %1: %2</source>
        <translation>Der Ordner %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>The output folder %1 does not exist</source>
        <translation>Der Ausgabeordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>The output folder %1 is not a folder</source>
        <translation>Der Ausgabeordner %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>a file of that name already exists</source>
        <translation>eine Datei dieses Namens gibt es schon</translation>
    </message>
    <message>
        <source>the output folder does not exist</source>
        <translation>der Ausgabeordner existiert nicht</translation>
    </message>
    <message>
        <source>the name is not a valid file name</source>
        <translation>der Name ist kein gültiger Dateiname</translation>
    </message>
    <message>
        <source>read back from the disk, the copy differs from the photo</source>
        <translation>von der Platte zurückgelesen, weicht die Kopie vom Foto ab</translation>
    </message>
    <message>
        <source>no capture time</source>
        <translation>keine Aufnahmezeit</translation>
    </message>
    <message>
        <source>%1 copied</source>
        <translation>%1 kopiert</translation>
    </message>
    <message>
        <source>%1 to copy</source>
        <translation>%1 zu kopieren</translation>
    </message>
    <message>
        <source>%1 already there</source>
        <translation>%1 schon da</translation>
    </message>
    <message>
        <source>%1 renamed with a counter</source>
        <translation>%1 mit Zähler umbenannt</translation>
    </message>
    <message>
        <source>%1 to rename with a counter</source>
        <translation>%1 mit Zähler umzubenennen</translation>
    </message>
    <message>
        <source>%1 without a date (skipped)</source>
        <translation>%1 ohne Datum (übersprungen)</translation>
    </message>
    <message>
        <source>%1 empty or gone (skipped)</source>
        <translation>%1 leer oder fort (übersprungen)</translation>
    </message>
    <message>
        <source>%1 refused</source>
        <translation>%1 abgelehnt</translation>
    </message>
    <message>
        <source>%1 verified</source>
        <translation>%1 geprüft</translation>
    </message>
    <message>
        <source>%1 failed verification</source>
        <translation>%1 nicht bestanden</translation>
    </message>
    <message>
        <source> (dry run, nothing written)</source>
        <translation> (Probelauf, nichts geschrieben)</translation>
    </message>
    <message numerus="yes">
        <source>All %n copies verified: the card can be formatted.</source>
        <translation>
            <numerusform>Die Kopie geprüft: Die Karte kann formatiert werden.</numerusform>
            <numerusform>Alle %n Kopien geprüft: Die Karte kann formatiert werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>Date folders to fill: %1</source>
        <translation>Zu füllende Datumsordner: %1</translation>
    </message>
    <message>
        <source>  %1: %2, %3</source>
        <translation>  %1: %2, %3</translation>
    </message>
    <message>
        <source>%1: %2, %3 to copy, %4 free (%5 with the other folders there), not enough room</source>
        <translation>%1: %2, %3 zu kopieren, %4 frei (%5 mit den anderen Ordnern dort), nicht genug Platz</translation>
    </message>
    <message>
        <source>%1: %2, %3 to copy, %4 free (%5 with the other folders there)</source>
        <translation>%1: %2, %3 zu kopieren, %4 frei (%5 mit den anderen Ordnern dort)</translation>
    </message>
    <message>
        <source>%1: %2, %3 to copy, %4 free, not enough room</source>
        <translation>%1: %2, %3 zu kopieren, %4 frei, nicht genug Platz</translation>
    </message>
    <message>
        <source>%1: %2, %3 to copy, %4 free</source>
        <translation>%1: %2, %3 zu kopieren, %4 frei</translation>
    </message>
    <message>
        <source>%1: %2, %3 to copy, free room unknown: %4</source>
        <translation>%1: %2, %3 zu kopieren, freier Platz unbekannt: %4</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>All %1 photos imported before are in the archive as recorded: the card can be formatted.</source>
        <translation>Alle %1 früher übernommenen Fotos sind wie verzeichnet im Archiv: Die Karte kann formatiert werden.</translation>
    </message>
    <message>
        <source>No copies verified, nothing was copied: do not format the card.</source>
        <translation>Keine Kopie geprüft, nichts wurde kopiert: Formatieren Sie die Karte nicht.</translation>
    </message>
    <message numerus="yes">
        <source>All %n copies verified, but %1: do not format the card.</source>
        <translation>
            <numerusform>Die Kopie geprüft, aber %1: Formatieren Sie die Karte nicht.</numerusform>
            <numerusform>Alle %n Kopien geprüft, aber %1: Formatieren Sie die Karte nicht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copies verified, but %1: do not format the card.</source>
        <translation>
            <numerusform>%n Kopie geprüft, aber %1: Formatieren Sie die Karte nicht.</numerusform>
            <numerusform>%n Kopien geprüft, aber %1: Formatieren Sie die Karte nicht.</numerusform>
        </translation>
    </message>
    <message>
        <source>The output folder %1 is on the card&apos;s disk: formatting the card would wipe its copies</source>
        <translation>Der Ausgabeordner %1 liegt auf dem Datenträger der Karte: Ein Formatieren der Karte löschte seine Kopien</translation>
    </message>
    <message>
        <source>The backup folder %1 is on the card&apos;s disk: formatting the card would wipe its copies</source>
        <translation>Der Sicherungsordner %1 liegt auf dem Datenträger der Karte: Ein Formatieren der Karte löschte seine Kopien</translation>
    </message>
    <message>
        <source>%1 imported before (skipped)</source>
        <translation>%1 früher übernommen (übersprungen)</translation>
    </message>
    <message>
        <source>%1 not to copy</source>
        <translation>%1 nicht zu kopieren</translation>
    </message>
    <message>
        <source>%1 not copied</source>
        <translation>%1 nicht kopiert</translation>
    </message>
    <message>
        <source>%1 of the camera&apos;s own files left</source>
        <translation>%1 eigene Dateien der Kamera gelassen</translation>
    </message>
    <message>
        <source>%1 left out by the mask</source>
        <translation>%1 durch die Maske ausgelassen</translation>
    </message>
    <message>
        <source>%1 left out by the selection</source>
        <translation>%1 durch die Auswahl ausgelassen</translation>
    </message>
    <message>
        <source>%1 of a format not read</source>
        <translation>%1 in einem nicht gelesenen Format</translation>
    </message>
    <message>
        <source>%1 of formats not read</source>
        <translation>%1 in nicht gelesenen Formaten</translation>
    </message>
    <message>
        <source>%1 folder not entered</source>
        <translation>%1 Ordner nicht betreten</translation>
    </message>
    <message>
        <source>%1 folders not entered</source>
        <translation>%1 Ordner nicht betreten</translation>
    </message>
    <message>
        <source>%1 folder not read</source>
        <translation>%1 Ordner nicht gelesen</translation>
    </message>
    <message>
        <source>%1 folders not read</source>
        <translation>%1 Ordner nicht gelesen</translation>
    </message>
    <message>
        <source>%1 without a date</source>
        <translation>%1 ohne Datum</translation>
    </message>
    <message>
        <source>%1 imported before and no longer in the archive as recorded</source>
        <translation>%1 früher übernommen und nicht mehr wie verzeichnet im Archiv</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (already there, but %3)</source>
        <translation>%1--&gt;%2 (schon da, aber %3)</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (imported before, on %3, into %4)</source>
        <translation>%1--&gt;%2 (früher übernommen, am %3, nach %4)</translation>
    </message>
    <message>
        <source>%1--&gt;%2 (%3)</source>
        <translation>%1--&gt;%2 (%3)</translation>
    </message>
    <message>
        <source>The input folder %1 is not a folder</source>
        <translation>Der Eingabeordner %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>The backup folder %1 does not exist</source>
        <translation>Der Sicherungsordner %1 existiert nicht</translation>
    </message>
    <message>
        <source>The backup folder %1 is not a folder</source>
        <translation>Der Sicherungsordner %1 ist kein Ordner</translation>
    </message>
    <message>
        <source>The backup folder %1 cannot take copies: %2</source>
        <translation>Der Sicherungsordner %1 kann keine Kopien aufnehmen: %2</translation>
    </message>
    <message>
        <source>The backup folder %1 is the output folder</source>
        <translation>Der Sicherungsordner %1 ist der Ausgabeordner</translation>
    </message>
    <message>
        <source>The backup folder %1 is named twice</source>
        <translation>Der Sicherungsordner %1 ist zweimal genannt</translation>
    </message>
    <message>
        <source>Not enough space in %1: %2 MB needed, %3 MB free</source>
        <translation>Nicht genug Platz in %1: %2 MB nötig, %3 MB frei</translation>
    </message>
    <message>
        <source>The copies could not be flushed to disk: %1</source>
        <translation>Die Kopien ließen sich nicht auf den Datenträger schreiben: %1</translation>
    </message>
    <message>
        <source>The copies in %1 could not be flushed to disk: %2</source>
        <translation>Die Kopien in %1 ließen sich nicht auf den Datenträger schreiben: %2</translation>
    </message>
    <message>
        <source>Other photos: %1</source>
        <translation>Andere Fotos: %1</translation>
    </message>
    <message>
        <source>%1: %2 (from the photo %3)</source>
        <translation>%1: %2 (aus dem Foto %3)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The import history %1 cannot be opened (%2): this run keeps none.</source>
        <translation>Der Importverlauf %1 lässt sich nicht öffnen (%2): Dieser Lauf führt keinen.</translation>
    </message>
    <message>
        <source>The import history %1 is damaged (%2).</source>
        <translation>Der Importverlauf %1 ist beschädigt (%2).</translation>
    </message>
    <message>
        <source>The import history %1 is damaged (%2) and cannot be set aside (%3): this run keeps none.</source>
        <translation>Der Importverlauf %1 ist beschädigt (%2) und lässt sich nicht beiseitelegen (%3): Dieser Lauf führt keinen.</translation>
    </message>
    <message>
        <source>The import history %1 was damaged (%2) and is kept as %3; a new one cannot be begun (%4): this run keeps none.</source>
        <translation>Der Importverlauf %1 war beschädigt (%2) und ist als %3 aufbewahrt; ein neuer lässt sich nicht beginnen (%4): Dieser Lauf führt keinen.</translation>
    </message>
    <message>
        <source>The import history %1 was damaged (%2): it is kept as %3, and a new one begun.</source>
        <translation>Der Importverlauf %1 war beschädigt (%2): Er ist als %3 aufbewahrt, und ein neuer ist begonnen.</translation>
    </message>
    <message>
        <source>The import history %1 cannot be read (%2).</source>
        <translation>Der Importverlauf %1 lässt sich nicht lesen (%2).</translation>
    </message>
    <message>
        <source>The import history %1 cannot be written (%2).</source>
        <translation>In den Importverlauf %1 lässt sich nicht schreiben (%2).</translation>
    </message>
    <message>
        <source>its photo was not copied</source>
        <translation>sein Foto wurde nicht kopiert</translation>
    </message>
    <message>
        <source>last-write time not set: no such date</source>
        <translation>Änderungszeit nicht gesetzt: ein solches Datum gibt es nicht</translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation>der Ordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>%1 is a symbolic link</source>
        <translation>%1 ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1: this file system holds files of up to %2 bytes</source>
        <translation>%1: Dieses Dateisystem fasst Dateien bis %2 Bytes</translation>
    </message>
    <message>
        <source>last-write time not set: %1</source>
        <translation>Änderungszeit nicht gesetzt: %1</translation>
    </message>
    <message>
        <source>%1; it could not be removed: %2</source>
        <translation>%1; sie ließ sich nicht entfernen: %2</translation>
    </message>
    <message>
        <source>not flushed to disk: %1</source>
        <translation>nicht auf den Datenträger geschrieben: %1</translation>
    </message>
    <message>
        <source>the copy could not be read back: %1</source>
        <translation>die Kopie ließ sich nicht zurücklesen: %1</translation>
    </message>
    <message>
        <source>not verified: the photo could not be read again: %1</source>
        <translation>nicht geprüft: das Foto ließ sich nicht noch einmal lesen: %1</translation>
    </message>
    <message>
        <source>not read: %1</source>
        <translation>nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Vorgang nicht erlaubt</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>Datei oder Ordner nicht gefunden</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>Kein solches Gerät und keine solche Adresse</translation>
    </message>
    <message>
        <source>Bad file descriptor</source>
        <translation>Ungültiger Dateideskriptor</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>Die Ressource ist zurzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Nicht genug Speicher</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Gerät oder Ressource belegt</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>Die Datei gibt es schon</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Ungültiger Link über Gerätegrenzen</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>Kein solches Gerät</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Kein Ordner</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Ist ein Ordner</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>Zu viele offene Dateien im System</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>Programmdatei belegt</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>Datei zu groß</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Nur lesbares Dateisystem</translation>
    </message>
    <message>
        <source>Too many links</source>
        <translation>Zu viele Links</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>Dateiname zu lang</translation>
    </message>
    <message>
        <source>Directory not empty</source>
        <translation>Ordner nicht leer</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Links</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>Wert zu groß für den Datentyp</translation>
    </message>
    <message>
        <source>Operation not supported</source>
        <translation>Vorgang nicht unterstützt</translation>
    </message>
    <message>
        <source>Transport endpoint is not connected</source>
        <translation>Die Verbindung ist getrennt</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Veralteter Dateizugriff</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Speicherkontingent überschritten</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>Systemaufruf unterbrochen</translation>
    </message>
    <message>
        <source>No medium found</source>
        <translation>Kein Medium gefunden</translation>
    </message>
    <message>
        <source>Structure needs cleaning</source>
        <translation>Das Dateisystem muss geprüft werden</translation>
    </message>
    <message>
        <source>Invalid or incomplete multibyte or wide character</source>
        <translation>Ungültiges oder unvollständiges Zeichen</translation>
    </message>
    <message>
        <source>Function not implemented</source>
        <translation>Funktion nicht vorhanden</translation>
    </message>
    <message>
        <source>No data available</source>
        <translation>Keine Daten verfügbar</translation>
    </message>
    <message>
        <source>Remote I/O error</source>
        <translation>Ein-/Ausgabefehler der Gegenstelle</translation>
    </message>
    <message>
        <source>disk I/O error</source>
        <translation>Ein-/Ausgabefehler des Datenträgers</translation>
    </message>
    <message>
        <source>database is locked</source>
        <translation>die Datenbank ist gesperrt</translation>
    </message>
    <message>
        <source>database disk image is malformed</source>
        <translation>die Datenbankdatei ist fehlerhaft</translation>
    </message>
    <message>
        <source>file is not a database</source>
        <translation>die Datei ist keine Datenbank</translation>
    </message>
    <message>
        <source>database or disk is full</source>
        <translation>Datenbank oder Datenträger ist voll</translation>
    </message>
    <message>
        <source>attempt to write a readonly database</source>
        <translation>Schreibversuch in eine nur lesbare Datenbank</translation>
    </message>
    <message>
        <source>unable to open database file</source>
        <translation>die Datenbankdatei lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>das ist keine Datei</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>nur lesbar</translation>
    </message>
    <message>
        <source>its check failed</source>
        <translation>die Prüfung schlug fehl</translation>
    </message>
    <message>
        <source>%1 copy in %2 not read from the disk (unplug and plug in %3&apos;s disk, then run again with --verify)</source>
        <translation>%1 Kopie in %2 nicht vom Datenträger gelesen (den Datenträger von %3 trennen und wieder anschließen, dann mit „Kopien prüfen“ erneut starten)</translation>
    </message>
    <message>
        <source>%1 copies in %2 not read from the disk (unplug and plug in %3&apos;s disk, then run again with --verify)</source>
        <translation>%1 Kopien in %2 nicht vom Datenträger gelesen (den Datenträger von %3 trennen und wieder anschließen, dann mit „Kopien prüfen“ erneut starten)</translation>
    </message>
</context>
<context>
    <name>fotarel::OptionDialogs</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>fotarel::QtMessageBoxes</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>fotarel::RunDisplay</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, noch etwa %1</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
</context>
<context>
    <name>fotarel::TAboutForm</name>
    <message>
        <source>Fotarel is used to change the name of digital photos so that it </source>
        <translation>Fotarel ändert die Namen digitaler Fotos so, dass sie </translation>
    </message>
    <message>
        <source>adds the time of creation to th efile name. That way the images from different </source>
        <translation>die Aufnahmezeit im Namen tragen. So lassen sich Bilder verschiedener </translation>
    </message>
    <message>
        <source>cameras and different file names can be sorted by the time them were </source>
        <translation>Kameras und Dateinamen nach der Zeit ordnen, zu der sie </translation>
    </message>
    <message>
        <source>taken.</source>
        <translation>aufgenommen wurden.</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>fotarel::TCameraClocksDialog</name>
    <message>
        <source>Camera clocks</source>
        <translation>Kamerauhren</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Shift (+D:H:M:S)</source>
        <translation>Verschiebung (+T:H:M:S)</translation>
    </message>
    <message>
        <source>The shift that puts each camera&apos;s clock right, such as +0:01:00:00 for an hour; empty: the window&apos;s shift.</source>
        <translation>Die Verschiebung, die die Uhr jeder Kamera richtigstellt, etwa +0:01:00:00 für eine Stunde; leer: die Verschiebung des Fensters.</translation>
    </message>
    <message>
        <source>The shift of %1 does not read: +H:M:S or -D:H:M:S, minutes and seconds up to 59</source>
        <translation>Die Verschiebung von %1 ist nicht lesbar: +H:M:S oder -T:H:M:S, Minuten und Sekunden bis 59</translation>
    </message>
    <message>
        <source>&amp;Set from a photo…</source>
        <translation>Aus einem Foto &amp;bestimmen…</translation>
    </message>
</context>
<context>
    <name>fotarel::TEventDialog</name>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>The event&apos;s text, for the names and date folders that have its piece (empty: none):</source>
        <translation>Der Text des Ereignisses, für die Namen und Datumsordner, die ihn enthalten (leer: keiner):</translation>
    </message>
</context>
<context>
    <name>fotarel::TFileListBox</name>
    <message>
        <source>Cannot open the folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner &quot;%1&quot; lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>Cannot read the folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner &quot;%1&quot; lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>List index out of bounds (%1)</source>
        <translation>Listenindex außerhalb des Bereichs (%1)</translation>
    </message>
    <message>
        <source>%1: no capture time</source>
        <translation>%1: keine Aufnahmezeit</translation>
    </message>
    <message>
        <source>%1: taken %2</source>
        <translation>%1: aufgenommen %2</translation>
    </message>
</context>
<context>
    <name>fotarel::TForm1</name>
    <message>
        <source>The input folder %1 is not there</source>
        <translation>Der Eingabeordner %1 ist nicht da</translation>
    </message>
    <message>
        <source>The input folder %1 cannot be opened: %2</source>
        <translation>Der Eingabeordner %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n refused, see above: </source>
        <translation>
            <numerusform>%n abgelehnt, siehe oben: </numerusform>
            <numerusform>%n abgelehnt, siehe oben: </numerusform>
        </translation>
    </message>
    <message>
        <source>Drop here to make it the input folder</source>
        <translation>Hier ablegen, um ihn zum Eingabeordner zu machen</translation>
    </message>
    <message>
        <source>Drop here to make it the output folder</source>
        <translation>Hier ablegen, um ihn zum Ausgabeordner zu machen</translation>
    </message>
    <message>
        <source>Please select the input folder</source>
        <translation>Bitte wählen Sie den Eingabeordner</translation>
    </message>
    <message>
        <source>Please select the output folder</source>
        <translation>Bitte wählen Sie den Ausgabeordner</translation>
    </message>
    <message>
        <source>There are no JPEG images in the selected folder. Do you want to change to all files?</source>
        <translation>Im gewählten Ordner sind keine JPEG-Bilder. Möchten Sie zu allen Dateien wechseln?</translation>
    </message>
    <message>
        <source>You have selected a folder with no valid files. Change the file extension preference or change the folder.</source>
        <translation>Der gewählte Ordner enthält keine passenden Dateien. Ändern Sie die Wahl der Dateitypen oder wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>Input files</source>
        <translation>Eingabedateien</translation>
    </message>
    <message>
        <source>Input and output folders</source>
        <translation>Eingabe- und Ausgabeordner</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Start renaming</source>
        <translation>Umbenennen starten</translation>
    </message>
    <message>
        <source>Input folder:</source>
        <translation>Eingabe:</translation>
    </message>
    <message>
        <source>Output folder:</source>
        <translation>Ausgabe:</translation>
    </message>
    <message>
        <source>Open input folder</source>
        <translation>Eingabeordner öffnen</translation>
    </message>
    <message>
        <source>Open output folder</source>
        <translation>Ausgabeordner öffnen</translation>
    </message>
    <message>
        <source>Input file types</source>
        <translation>Dateitypen</translation>
    </message>
    <message>
        <source>Input file list</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>Output file name options</source>
        <translation>Zeit für den neuen Namen</translation>
    </message>
    <message>
        <source>Rename file - what should the new file name contain?</source>
        <translation>Was soll der neue Dateiname enthalten?</translation>
    </message>
    <message>
        <source>Example:</source>
        <translation>Beispiel:</translation>
    </message>
    <message>
        <source>Change time in file name?</source>
        <translation>Zeit im Dateinamen ändern?</translation>
    </message>
    <message>
        <source>How to change it?</source>
        <translation>Wie ändern?</translation>
    </message>
    <message>
        <source>Change by...</source>
        <translation>Ändern um...</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>The settings file was damaged; it is kept as %1</source>
        <translation>Die Einstellungsdatei war beschädigt; sie ist als %1 aufbewahrt</translation>
    </message>
    <message>
        <source>%1 is the input folder: the output folder must be another one, or the copies would lie among the photos they are made from.</source>
        <translation>%1 ist der Eingabeordner: Der Ausgabeordner muss ein anderer sein, sonst lägen die Kopien zwischen den Fotos, aus denen sie gemacht sind.</translation>
    </message>
    <message>
        <source>%1 is the output folder: the input folder must be another one, or the copies would lie among the photos they are made from.</source>
        <translation>%1 ist der Ausgabeordner: Der Eingabeordner muss ein anderer sein, sonst lägen die Kopien zwischen den Fotos, aus denen sie gemacht sind.</translation>
    </message>
    <message>
        <source>: nothing was copied.</source>
        <translation>: nichts wurde kopiert.</translation>
    </message>
    <message>
        <source>Camera clocks: %1</source>
        <translation>Kamerauhren: %1</translation>
    </message>
    <message>
        <source>names in %1</source>
        <translation>Namen in %1</translation>
    </message>
    <message>
        <source>cameras in %1</source>
        <translation>Kameras in %1</translation>
    </message>
    <message>
        <source>Last import of this card: %1 into %2, %3 copied</source>
        <translation>Letzter Import dieser Karte: %1 nach %2, %3 kopiert</translation>
    </message>
    <message>
        <source>Card %1: use as input folder?</source>
        <translation>Karte %1: als Eingabeordner verwenden?</translation>
    </message>
    <message>
        <source>The card %1 is ejected: it can be taken out.</source>
        <translation>Die Karte %1 ist ausgeworfen: sie kann entnommen werden.</translation>
    </message>
    <message>
        <source>The card %1 is unmounted.</source>
        <translation>Die Karte %1 ist ausgehängt.</translation>
    </message>
    <message>
        <source>The card %1 could not be ejected: %2</source>
        <translation>Die Karte %1 ließ sich nicht auswerfen: %2</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>&amp;Check (nothing is copied)</source>
        <translation>&amp;Prüfen (nichts wird kopiert)</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Problems…</source>
        <translation>Prob&amp;leme…</translation>
    </message>
    <message>
        <source>&amp;Eject the card</source>
        <translation>&amp;Karte auswerfen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Fotarel on the web</source>
        <translation>&amp;Fotarel im Internet</translation>
    </message>
    <message>
        <source>&amp;Quilo&apos;s utilities forum on the web</source>
        <translation>&amp;Quilos Forum der Hilfsprogramme im Internet</translation>
    </message>
    <message>
        <source>&amp;Donate on line and support freeware</source>
        <translation>&amp;Online spenden und Freeware unterstützen</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>&amp;Refresh file list...</source>
        <translation>Dateiliste &amp;aktualisieren...</translation>
    </message>
    <message>
        <source>&amp;Change...</source>
        <translation>&amp;Ändern...</translation>
    </message>
    <message>
        <source>Change&amp;...</source>
        <translation>Ändern&amp;...</translation>
    </message>
    <message>
        <source>only &amp;JPEG</source>
        <translation>nur JPE&amp;G</translation>
    </message>
    <message>
        <source>&amp;all files</source>
        <translation>&amp;alle Dateien</translation>
    </message>
    <message>
        <source>use &quot;create info&quot; time from the photo (&amp;EXIF)</source>
        <translation>Aufnahmezeit aus dem &amp;Foto (EXIF)</translation>
    </message>
    <message>
        <source>use fi&amp;le creation time</source>
        <translation>Zeit de&amp;r Datei</translation>
    </message>
    <message>
        <source>if &amp;no EXIF info found, use file creation time</source>
        <translation>oh&amp;ne EXIF-Zeit die Zeit der Datei</translation>
    </message>
    <message>
        <source>&amp;Prefix</source>
        <translation>&amp;Präfix</translation>
    </message>
    <message>
        <source>&amp;Year</source>
        <translation>&amp;Jahr</translation>
    </message>
    <message>
        <source>&amp;Month</source>
        <translation>&amp;Monat</translation>
    </message>
    <message>
        <source>&amp;Day</source>
        <translation>&amp;Tag</translation>
    </message>
    <message>
        <source>Ho&amp;ur</source>
        <translation>&amp;Stunde</translation>
    </message>
    <message>
        <source>Minu&amp;te</source>
        <translation>M&amp;inute</translation>
    </message>
    <message>
        <source>&amp;Second</source>
        <translation>Se&amp;kunde</translation>
    </message>
    <message>
        <source>Ori&amp;ginal file name</source>
        <translation>&amp;Bisheriger Name</translation>
    </message>
    <message>
        <source>Suffi&amp;x</source>
        <translation>Suffi&amp;x</translation>
    </message>
    <message>
        <source>&amp;keep original time</source>
        <translation>Zeit beha&amp;lten</translation>
    </message>
    <message>
        <source>add t&amp;ime</source>
        <translation>Zeit addi&amp;eren</translation>
    </message>
    <message>
        <source>su&amp;btract time</source>
        <translation>Zeit ab&amp;ziehen</translation>
    </message>
    <message>
        <source>&amp;Rename!</source>
        <translation>&amp;Umbenennen!</translation>
    </message>
</context>
<context>
    <name>fotarel::TOptionsMenu</name>
    <message>
        <source>Also copy each photo into this folder</source>
        <translation>Jedes Foto auch in diesen Ordner kopieren</translation>
    </message>
    <message>
        <source>Go on copying each photo into %1 too?</source>
        <translation>Jedes Foto weiterhin auch nach %1 kopieren?</translation>
    </message>
    <message>
        <source>%1 is the output folder, which gets its copies anyway: choose another folder for the second copy.</source>
        <translation>%1 ist der Ausgabeordner, der seine Kopien ohnehin bekommt: Wählen Sie für die zweite Kopie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>&amp;Include subfolders</source>
        <translation>&amp;Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>&amp;Date folders</source>
        <translation>&amp;Datumsordner</translation>
    </message>
    <message>
        <source>&amp;None</source>
        <translation>&amp;Keine</translation>
    </message>
    <message>
        <source>&amp;Year</source>
        <translation>&amp;Jahr</translation>
    </message>
    <message>
        <source>Year/&amp;Month</source>
        <translation>Jahr/&amp;Monat</translation>
    </message>
    <message>
        <source>Year/Month/&amp;Day</source>
        <translation>Jahr/Monat/&amp;Tag</translation>
    </message>
    <message>
        <source>Year/Year-Month-Day_&amp;Event</source>
        <translation>Jahr/Jahr-Monat-Tag_&amp;Ereignis</translation>
    </message>
    <message>
        <source>&amp;When the name is taken</source>
        <translation>Wenn der &amp;Name vergeben ist</translation>
    </message>
    <message>
        <source>&amp;Skip the photo</source>
        <translation>&amp;Foto überspringen</translation>
    </message>
    <message>
        <source>&amp;Add a counter (-1, -2, …)</source>
        <translation>&amp;Zähler anhängen (-1, -2, …)</translation>
    </message>
    <message>
        <source>Set the copies&apos; &amp;file time to the capture time</source>
        <translation>Dateizeit der Kopien auf die Aufnahmezeit &amp;setzen</translation>
    </message>
    <message>
        <source>&amp;Verify the copies</source>
        <translation>Kopien &amp;prüfen</translation>
    </message>
    <message>
        <source>Skip photos imported &amp;before</source>
        <translation>&amp;Früher importierte Fotos überspringen</translation>
    </message>
    <message>
        <source>&amp;Also copy to…</source>
        <translation>&amp;Auch kopieren nach…</translation>
    </message>
    <message>
        <source>Time &amp;zone…</source>
        <translation>&amp;Zeitzone…</translation>
    </message>
    <message>
        <source>&amp;Camera clocks…</source>
        <translation>&amp;Kamerauhren…</translation>
    </message>
    <message>
        <source>&amp;More name pieces</source>
        <translation>&amp;Weitere Namensteile</translation>
    </message>
    <message>
        <source>&amp;Sub-seconds (two digits)</source>
        <translation>&amp;Sekundenbruchteile (zwei Ziffern)</translation>
    </message>
    <message>
        <source>Camera &amp;model</source>
        <translation>Kamera&amp;modell</translation>
    </message>
    <message>
        <source>Camera&apos;s file &amp;number</source>
        <translation>&amp;Dateinummer der Kamera</translation>
    </message>
    <message>
        <source>&amp;Event</source>
        <translation>&amp;Ereignis</translation>
    </message>
    <message>
        <source>&amp;Event…</source>
        <translation>&amp;Ereignis…</translation>
    </message>
    <message>
        <source>&amp;Show thumbnails</source>
        <translation>&amp;Vorschaubilder zeigen</translation>
    </message>
</context>
<context>
    <name>fotarel::TProblemsForm</name>
    <message>
        <source>Check the card and its reader, then run again.</source>
        <translation>Prüfen Sie die Karte und ihr Lesegerät, dann starten Sie erneut.</translation>
    </message>
    <message>
        <source>Make room on the disk, or choose another output folder.</source>
        <translation>Schaffen Sie Platz auf dem Datenträger oder wählen Sie einen anderen Ausgabeordner.</translation>
    </message>
    <message>
        <source>Another file has the name: choose Options &gt; When the name is taken &gt; Add a counter.</source>
        <translation>Eine andere Datei hat den Namen: wählen Sie Optionen &gt; Wenn der Name vergeben ist &gt; Zähler anhängen.</translation>
    </message>
    <message>
        <source>Check the output folder and its date folders, then run again.</source>
        <translation>Prüfen Sie den Ausgabeordner und seine Datumsordner, dann starten Sie erneut.</translation>
    </message>
    <message>
        <source>The folder may not be written: choose one you may write to.</source>
        <translation>In den Ordner darf nicht geschrieben werden: wählen Sie einen, in den Sie schreiben dürfen.</translation>
    </message>
    <message>
        <source>The disk may be failing: keep the card and copy onto another disk.</source>
        <translation>Der Datenträger ist vielleicht defekt: behalten Sie die Karte und kopieren Sie auf einen anderen.</translation>
    </message>
    <message>
        <source>Run again; if it stays, copy the file by hand.</source>
        <translation>Starten Sie erneut; bleibt es dabei, kopieren Sie die Datei von Hand.</translation>
    </message>
    <message>
        <source>Problems</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>What to do</source>
        <translation>Was tun</translation>
    </message>
    <message>
        <source>&amp;Copy as text</source>
        <translation>Als Text &amp;kopieren</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>fotarel::TSyncPhotoDialog</name>
    <message>
        <source>Set from a photo</source>
        <translation>Aus einem Foto bestimmen</translation>
    </message>
    <message>
        <source>No photo is listed</source>
        <translation>Kein Foto ist aufgeführt</translation>
    </message>
    <message>
        <source>(no picture in the file)</source>
        <translation>(kein Bild in der Datei)</translation>
    </message>
    <message>
        <source>A &amp;photo of a clock:</source>
        <translation>Ein &amp;Foto einer Uhr:</translation>
    </message>
    <message>
        <source>The &amp;time the clock showed:</source>
        <translation>Die &amp;Zeit, die die Uhr zeigte:</translation>
    </message>
</context>
<context>
    <name>fotarel::TZoneDialog</name>
    <message>
        <source>The machine&apos;s time zone is not one of the system&apos;s zones: choose the camera&apos;s zone in Options, Time zone…</source>
        <translation>Die Zeitzone des Rechners ist keine der Zonen des Systems: Wählen Sie die Zone der Kamera unter Optionen, Zeitzone…</translation>
    </message>
    <message>
        <source>Time zone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>Empty: the names carry the time the camera stored; the camera&apos;s zone is then the machine&apos;s.</source>
        <translation>Leer: Die Namen tragen die Zeit, die die Kamera gespeichert hat; als Zone der Kamera gilt dann die des Rechners.</translation>
    </message>
    <message>
        <source>%1 is not a time zone of the system, nor an offset such as +02:00</source>
        <translation>%1 ist weder eine Zeitzone des Systems noch ein Versatz wie +02:00</translation>
    </message>
    <message>
        <source>&amp;Names in the time of the zone:</source>
        <translation>&amp;Namen in der Zeit der Zone:</translation>
    </message>
    <message>
        <source>&amp;Photos that store no offset were taken in:</source>
        <translation>&amp;Fotos ohne gespeicherten Versatz stammen aus:</translation>
    </message>
</context>
</TS>
