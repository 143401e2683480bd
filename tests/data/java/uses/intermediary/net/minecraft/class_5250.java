package net.minecraft;

// MutableText
public class class_5250 implements class_2561 {
    // append(String)
    public class_5250 method_27693(String text) {
        return this;
    }
}
