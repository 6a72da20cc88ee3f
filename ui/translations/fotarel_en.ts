<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>fotarel::EngineTexts</name>
    <message numerus="yes">
        <source>All %n copies verified: the card can be formatted.</source>
        <translation>
            <numerusform>The copy verified: the card can be formatted.</numerusform>
            <numerusform>All %n copies verified: the card can be formatted.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %1 copies verified, but %n files were not copied: do not format the card.</source>
        <translation>
            <numerusform>All %1 copies verified, but %n file was not copied: do not format the card.</numerusform>
            <numerusform>All %1 copies verified, but %n files were not copied: do not format the card.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copies failed verification: do not format the card.</source>
        <translation>
            <numerusform>%n copy failed verification: do not format the card.</numerusform>
            <numerusform>%n copies failed verification: do not format the card.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>fotarel::TForm1</name>
    <message numerus="yes">
        <source>%n refused, see above: </source>
        <translation>
            <numerusform>%n refused, see above: </numerusform>
            <numerusform>%n refused, see above: </numerusform>
        </translation>
    </message>
</context>
</TS>
