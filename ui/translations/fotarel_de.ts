<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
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
</TS>
