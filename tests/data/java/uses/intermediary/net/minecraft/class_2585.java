package net.minecraft;

// LiteralText of 1.16–1.18
public class class_2585 extends class_5250 {
    public class_2585(String text) {}
}
