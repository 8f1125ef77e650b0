<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Quillmarten Contact Porter</source>
        <translation>Quillmarten Contact Porter</translation>
    </message>
</context>
</TS>
