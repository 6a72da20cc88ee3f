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
        <source>%n files</source>
        <translation>
            <numerusform>%n file</numerusform>
            <numerusform>%n files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n copies verified, but %1: do not format the card.</source>
        <translation>
            <numerusform>The copy verified, but %1: do not format the card.</numerusform>
            <numerusform>All %n copies verified, but %1: do not format the card.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n copies verified, but %1: do not format the card.</source>
        <translation>
            <numerusform>%n copy verified, but %1: do not format the card.</numerusform>
            <numerusform>%n copies verified, but %1: do not format the card.</numerusform>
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
