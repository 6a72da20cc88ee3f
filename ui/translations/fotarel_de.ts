<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>fotarel::TForm1</name>
    <message>
        <source>Check (nothing is copied)</source>
        <translation>Prüfen (nichts wird kopiert)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>The input folder %1 is not there</source>
        <translation>Der Eingabeordner %1 ist nicht da</translation>
    </message>
    <message>
        <source>The input folder %1 cannot be opened: %2</source>
        <translation>Der Eingabeordner %1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>: nothing was copied.</source>
        <translation>: nichts wurde kopiert.</translation>
    </message>
    <message numerus="yes">
        <source>%n refused, see above: </source>
        <translation>
            <numerusform>%n abgelehnt, siehe oben: </numerusform>
            <numerusform>%n abgelehnt, siehe oben: </numerusform>
        </translation>
    </message>
</context>
</TS>
