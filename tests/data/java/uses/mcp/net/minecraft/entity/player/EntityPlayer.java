package net.minecraft.entity.player;

import net.minecraft.util.text.ITextComponent;

public class EntityPlayer {
    // sendMessage(ITextComponent)
    public void func_145747_a(ITextComponent message) {}
}
