package net.minecraft;

// PlayerEntity
public class class_1657 {
    // sendMessage(Text, boolean)
    public void method_7353(class_2561 message, boolean overlay) {}
}
