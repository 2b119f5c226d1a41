<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="Corvel.kAddLS">
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message id="Corvel.kCancelLS">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>
