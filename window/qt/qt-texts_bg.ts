<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Qt's own texts that the window shows, in the words of Qt's Bulgarian translation, for a
     system without it: the fields' and the statement's context menus, the message's button. -->
<TS version="2.1" language="bg">
<context>
    <name>QLineEdit</name>
    <message><source>&amp;Undo</source><translation>&amp;Отмяна</translation></message>
    <message><source>&amp;Redo</source><translation>По&amp;втаряне</translation></message>
    <message><source>Cu&amp;t</source><translation>&amp;Изрязване</translation></message>
    <message><source>&amp;Copy</source><translation>&amp;Копиране</translation></message>
    <message><source>&amp;Paste</source><translation>&amp;Поставяне</translation></message>
    <message><source>Delete</source><translation>Изтриване</translation></message>
    <message><source>Select All</source><translation>Избиране на всичко</translation></message>
</context>
<context>
    <name>QWidgetTextControl</name>
    <message><source>&amp;Copy</source><translation>&amp;Копиране</translation></message>
    <message><source>Select All</source><translation>Избиране на всичко</translation></message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message><source>OK</source><translation>Добре</translation></message>
</context>
</TS>
